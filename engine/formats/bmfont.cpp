/*
 * Builds a whole .fnt as one string, tag line by tag line, and passes it to the writeFile shared
 * with the image writers, which does the file handling. Text values go through quoted(); numbers
 * are written as they stand in the description, with no range checks.
 */
#include "engine/formats/bmfont.h"

#include "engine/formats/image.h"

namespace engine::formats {

namespace {
// Quotes are not allowed inside values of this format; drop them.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  // Line breaks go too, since one would end the tag early: a face of a"b comes out as "ab".
  for (char c : s)
    if (c != '"' && c != '\n' && c != '\r') out.push_back(c);
  return out + "\"";
}
}  // namespace

std::string fntToText(const BitmapFontDesc& f) {
  std::string out;
  out += "info face=" + quoted(f.face) + " size=" + std::to_string(f.size) +
         " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1\n";
  out += "common lineHeight=" + std::to_string(f.lineHeight) + " base=" + std::to_string(f.base) +
         " scaleW=" + std::to_string(f.scaleW) + " scaleH=" + std::to_string(f.scaleH) +
         " pages=" + std::to_string(f.pages.size()) + " packed=0\n";
  // A page's id is its position in the vector, so reordering pages changes which image each
  // glyph's page number selects.
  for (std::size_t i = 0; i < f.pages.size(); ++i)
    out += "page id=" + std::to_string(i) + " file=" + quoted(f.pages[i]) + "\n";
  out += "chars count=" + std::to_string(f.chars.size()) + "\n";
  for (const FontGlyph& g : f.chars) {
    out += "char id=" + std::to_string(g.id) + " x=" + std::to_string(g.x) + " y=" + std::to_string(g.y) +
           " width=" + std::to_string(g.width) + " height=" + std::to_string(g.height) +
           " xoffset=" + std::to_string(g.xoffset) + " yoffset=" + std::to_string(g.yoffset) +
           " xadvance=" + std::to_string(g.xadvance) + " page=" + std::to_string(g.page) + " chnl=15\n";
  }
  // Without pairs the whole section is left out, whereas "chars count=0" is still written for a
  // font with no glyphs.
  if (!f.kernings.empty()) {
    out += "kernings count=" + std::to_string(f.kernings.size()) + "\n";
    for (const FontKerning& k : f.kernings)
      out += "kerning first=" + std::to_string(k.first) + " second=" + std::to_string(k.second) +
             " amount=" + std::to_string(k.amount) + "\n";
  }
  return out;
}

bool writeFnt(const std::string& path, const BitmapFontDesc& font) { return writeFile(path, fntToText(font)); }

}  // namespace engine::formats
