// A label drawn with a bitmap font: one glyph sprite per visible character,
// cut from the font's page textures.
//
// Lines are split at "\n" and stacked one line height apart; each line is
// centred in the label. Content size = (widest line, lines × line height),
// where a line's width is the sum of its advances and kernings. A
// character the font lacks is skipped with the font's fixed missing
// advance (half the line height) and logged once per font and code point.
// Anchor (0.5, 0.5). Colour and opacity apply to every glyph.
#pragma once

#include <string>

#include "engine/scene/node.h"
#include "engine/text/bitmap_font.h"

namespace engine {

class Sprite;

class BitmapLabel : public Node {
 public:
  // Autoreleased. When the font cannot be read (logged) the label is empty:
  // no glyphs, size (0, 0).
  static BitmapLabel* create(const std::string& text, const std::string& fntFile);
  using Node::init;  // the plain init stays callable too
  bool init(const std::string& text, const std::string& fntFile);

  // Rebuilds the glyphs.
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // Null when the font could not be read.
  BitmapFont* getFont() const { return font_; }
  // Number of lines of the current text (at least 1).
  int lineCount() const { return lines_; }

  void setColor(Rgb c) override;
  void setOpacity(uint8_t o) override;

 private:
  void rebuild();

  RefPtr<BitmapFont> font_;
  std::string text_;
  int lines_ = 1;
};

}  // namespace engine
