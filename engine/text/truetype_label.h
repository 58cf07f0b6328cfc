// A label drawn with a TrueType font (SDL2_ttf): the text is rendered once
// into a texture of its own, white on transparent, and shown as a sprite, so
// setColor tints it without rendering again.
//
// Font names: a name that is a font file (in the resource tree, under
// "fonts/", or an absolute path) is used; an empty name means the default
// font, and any other name ("Arail" in the game) falls back to it with a log
// line once per name. The default font has CJK glyphs.
//
// Dimensions: none (0 × 0) gives the size of the rendered text. A width
// wraps the text to it (CJK text may break between any two characters,
// other text at spaces, a word wider than the line at characters); a height
// of 0 then means "as tall as the wrapped text". In a taller box the text is
// centred vertically. "\n" always starts a new line. Lines are aligned
// left, centred or right within the width.
//
// The texture's reloader renders the text again, so a reload of every
// texture restores it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class TrueTypeLabel : public Sprite {
 public:
  static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

  // Autoreleased; never null (an unusable font gives an empty label, logged).
  static TrueTypeLabel* create(const std::string& text, const std::string& fontName, float fontSize);
  static TrueTypeLabel* create(const std::string& text, const std::string& fontName, float fontSize, Size dimensions,
                               TextAlign align = TextAlign::Center);
  using Node::init;  // the plain init stays callable too
  bool init(const std::string& text, const std::string& fontName, float fontSize, Size dimensions, TextAlign align);
  // A missing font is logged once per name; this forgets which were (tests).
  static void forgetLoggedFonts();

  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  // The font file used ("" when none could be opened).
  const std::string& getFontPath() const { return fontPath_; }
  float getFontSize() const { return fontSize_; }
  Size getDimensions() const { return dimensions_; }
  TextAlign getAlignment() const { return align_; }
  // The lines after wrapping.
  const std::vector<std::string>& getLines() const { return lines_; }

 private:
  void render();

  std::string text_;
  std::string fontPath_;
  float fontSize_ = 12;
  Size dimensions_;
  TextAlign align_ = TextAlign::Center;
  std::vector<std::string> lines_;
};

namespace text {

// The font file for a name (see above); "" when not even the default font
// exists.
std::string resolveFontPath(const std::string& fontName);

// Splits `text` into lines at "\n" and, when width > 0, wraps each line to
// `width` as measured by `measure`.
std::vector<std::string> wrapText(const std::string& text, float width,
                                  const std::function<float(const std::string&)>& measure);

// Whether a code point is one of the CJK scripts (or their punctuation and
// full-width forms) that may break anywhere.
bool breaksAnywhere(char32_t cp);

}  // namespace text
}  // namespace engine
