// Fuzzes a scene that draws a label in a bitmap font: the input is the .fnt
// file, loaded as the game loads a font, and a label with every printable
// character (and a few beyond) is drawn on a headless stage.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/assets/texture_cache.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_font.h"
#include "engine/text/bitmap_label.h"

namespace {

engine::testing::HeadlessFixture& fixture() {
  static auto* fx = [] {
    auto* f = new engine::testing::HeadlessFixture();
    f->runScene();
    // The page names the seeds use; others fall back to the placeholder.
    for (const char* page : {"fnt/p.png", "fnt/q.png", "fnt/brim.png", "fnt/brim_1.png"})
      engine::formats::writePng(f->resourceRoot() + page,
                                engine::formats::Image(16, 16, engine::Rgba(255, 255, 255, 255)));
    return f;
  }();
  return *fx;
}

std::string labelText() {
  std::string text;
  for (char c = 32; c < 127; ++c) text.push_back(c);
  text += "\n\xE5\x85\xB3\r\n\xF0\x9F\x8C\xB1\xFF";  // a Han character, an emoji, a stray byte
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::testing::HeadlessFixture& fx = fixture();
  static const std::string text = labelText();
  fx.log().clear();
  engine::BitmapFont::clearCache();
  engine::formats::writeFile(fx.resourceRoot() + "fnt/f.fnt", std::string(reinterpret_cast<const char*>(data), size));
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, "fnt/f.fnt");
  if (!label) __builtin_trap();  // never null
  label->setPosition(400, 240);
  fx.scene()->addChild(label, 0, 78);
  fx.step(1);
  label->setString("AB\nBA");
  fx.step(1);
  fx.scene()->removeChildWithTag(78, true);
  fx.step(1);
  engine::TextureCache::reset();
  return 0;
}
