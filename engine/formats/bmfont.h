// Bitmap fonts in the text BMFont format. One tag per line, attributes as
// key=value (text values in double quotes):
//
//   info face="brim" size=24 unicode=1 ...
//   common lineHeight=28 base=22 scaleW=256 scaleH=256 pages=1
//   page id=0 file="brim.png"            page image, relative to the .fnt's folder
//   chars count=2
//   char id=65 x=0 y=0 width=12 height=20 xoffset=0 yoffset=2 xadvance=13 page=0
//   kernings count=1
//   kerning first=65 second=86 amount=-1
//
// Glyph rectangles are in page pixels (origin top-left); yoffset is measured
// down from the top of the line. `id` is the Unicode code point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::formats {

struct FontGlyph {
  uint32_t id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int xoffset = 0, yoffset = 0, xadvance = 0;
  int page = 0;
};

struct FontKerning {
  uint32_t first = 0, second = 0;
  int amount = 0;
};

struct BitmapFontDesc {
  std::string face;
  int size = 0;
  int lineHeight = 0, base = 0;
  int scaleW = 0, scaleH = 0;
  // Page file names by page id.
  std::vector<std::string> pages;
  std::vector<FontGlyph> chars;
  std::vector<FontKerning> kernings;
};

std::string fntToText(const BitmapFontDesc& font);
bool writeFnt(const std::string& path, const BitmapFontDesc& font);

}  // namespace engine::formats
