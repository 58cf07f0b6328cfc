// Fuzzes the bitmap-font parser and the UTF-8 decoder the labels use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/text/bitmap_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::formats::BitmapFontDesc font;
  std::string error;
  if (engine::parseBitmapFont(text, font, &error)) {
    // What the parser promises: every glyph is a rectangle on a page that exists.
    for (const auto& g : font.chars)
      if (g.page < 0 || static_cast<std::size_t>(g.page) >= font.pages.size() || g.x < 0 || g.y < 0 || g.width < 0 ||
          g.height < 0 || g.id > 0x10FFFF)
        __builtin_trap();
  } else if (error.empty()) {
    __builtin_trap();
  }
  for (char32_t cp : engine::decodeUtf8(text))
    if (cp > 0x10FFFF) __builtin_trap();
  return 0;
}
