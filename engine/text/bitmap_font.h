// Bitmap fonts in the text BMFont format (see engine/formats/bmfont.h for
// the layout). A parsed font is cached by its file key; its page images go
// through the texture cache, keyed by the font file's folder + the page
// file, and are looked up again for every label so that a page removed from
// the texture cache is loaded again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/ref.h"
#include "engine/formats/bmfont.h"
#include "engine/render/texture.h"

namespace engine {

// Parses the text of a .fnt file. Unknown tags and keys are ignored. Fails
// (with a one-line reason) without a `common` line with a positive line
// height, without pages, on a page id out of range, on a glyph naming a
// page that does not exist, on a glyph or page size that is negative, or on
// numbers beyond sane limits.
bool parseBitmapFont(const std::string& text, formats::BitmapFontDesc& out, std::string* error = nullptr);

// Decodes UTF-8 into code points; a malformed sequence gives U+FFFD for
// its first byte and decoding goes on with the next.
std::u32string decodeUtf8(const std::string& text);

class BitmapFont : public Ref {
 public:
  // The cached font for a file, parsing it on first use; null (logged) when
  // the file is missing or malformed.
  static BitmapFont* load(const std::string& fntFile);
  // Forgets every parsed font (tests).
  static void clearCache();

  const formats::BitmapFontDesc& desc() const { return desc_; }
  const std::string& file() const { return file_; }
  int lineHeight() const { return desc_.lineHeight; }
  const formats::FontGlyph* glyph(char32_t cp) const;
  int kerning(char32_t first, char32_t second) const;
  // Advance used for a code point the font does not have.
  int missingAdvance() const { return desc_.lineHeight > 1 ? desc_.lineHeight / 2 : 1; }
  // The texture-cache key of a page, and the page texture (loaded through
  // the cache; the placeholder when missing).
  std::string pageKey(int page) const;
  Texture* pageTexture(int page) const;
  // Logs "no glyph" once per font and code point; returns whether it logged.
  bool noteMissing(char32_t cp);

 private:
  std::string file_;
  formats::BitmapFontDesc desc_;
  std::unordered_map<char32_t, std::size_t> glyphs_;
  std::map<std::pair<char32_t, char32_t>, int> kernings_;
  std::set<char32_t> missingLogged_;
};

}  // namespace engine
