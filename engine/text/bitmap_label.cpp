/*
 * Keeps one child sprite per drawable glyph and rebuilds them all when the text changes. rebuild
 * decodes the text, splits it into lines, measures every line, sets the content size and then
 * places the sprites in a second pass. The two passes must add the same advances and kernings, or
 * lines drift from the centre. A null font_ leaves the label empty, and new sprites take the
 * node's current colour and opacity.
 */
#include "engine/text/bitmap_label.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace engine {

BitmapLabel* BitmapLabel::create(const std::string& text, const std::string& fntFile) {
  return createWithInit(new BitmapLabel(), text, fntFile);
}

bool BitmapLabel::init(const std::string& text, const std::string& fntFile) {
  // An unreadable font (already logged) gives an empty label rather than
  // none, so that callers never hold a null node.
  font_ = BitmapFont::load(fntFile);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  text_ = text;
  rebuild();
  return true;
}

void BitmapLabel::setString(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  rebuild();
}

void BitmapLabel::setColor(Rgb c) {
  Node::setColor(c);
  for (const auto& child : getChildren()) child->setColor(c);
}

void BitmapLabel::setOpacity(uint8_t o) {
  Node::setOpacity(o);
  for (const auto& child : getChildren()) child->setOpacity(o);
}

void BitmapLabel::rebuild() {
  removeAllChildren(true);
  if (!font_) {
    lines_ = 1;
    setContentSize(Size());
    return;
  }
  const std::u32string cps = decodeUtf8(text_);

  // Split into lines of code points (a "\r" before "\n" is dropped).
  std::vector<std::u32string> lines(1);
  // lines starts with one entry, so an empty text still counts as one line; "a\n" gives two.
  for (char32_t cp : cps) {
    if (cp == U'\n') {
      lines.emplace_back();
    } else if (cp != U'\r') {
      lines.back().push_back(cp);
    }
  }
  lines_ = static_cast<int>(std::min<std::size_t>(lines.size(), std::numeric_limits<int>::max()));

  const int lineHeight = font_->lineHeight();
  // A font's advances and kernings reach ±65536 each, so a long line can
  // pass int: widths are summed in 64 bits.
  std::vector<int64_t> widths;
  widths.reserve(lines.size());
  for (const auto& line : lines) {
    int64_t w = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const formats::FontGlyph* g = font_->glyph(line[i]);
      w += g ? g->xadvance : font_->missingAdvance();
      // Kerning belongs to a pair, so the last character adds none.
      if (i + 1 < line.size()) w += font_->kerning(line[i], line[i + 1]);
    }
    widths.push_back(w);
  }
  const int64_t widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  const float height = static_cast<float>(lineHeight) * static_cast<float>(lines.size());
  setContentSize(Size(static_cast<float>(widest), height));

  // Page textures are looked up once per rebuild (the cache loads a page
  // that was removed since).
  std::vector<RefPtr<Texture>> pages(font_->desc().pages.size());
  for (std::size_t line = 0; line < lines.size(); ++line) {
    // Half the slack goes to the left: with widest 100 and a line of 60 the pen starts at 20.
    float pen = static_cast<float>(widest - widths[line]) / 2;
    // y grows upwards and the first line is on top: two lines of 20 have their tops at 40 and 20.
    const float top = height - static_cast<float>(lineHeight) * static_cast<float>(line);
    const std::u32string& text = lines[line];
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char32_t cp = text[i];
      const formats::FontGlyph* g = font_->glyph(cp);
      if (!g) {
        font_->noteMissing(cp);
        pen += static_cast<float>(font_->missingAdvance());
        continue;
      }
      // A glyph without area, as a space often is, gets no sprite but still moves the pen.
      if (g->width > 0 && g->height > 0 && g->page >= 0 && static_cast<std::size_t>(g->page) < pages.size()) {
        const std::size_t page = static_cast<std::size_t>(g->page);
        if (!pages[page]) pages[page] = font_->pageTexture(g->page);
        Sprite* s = Sprite::createWithTexture(pages[page],
                                              Rect(static_cast<float>(g->x), static_cast<float>(g->y),
                                                   static_cast<float>(g->width), static_cast<float>(g->height)),
                                              false);
        const float left = pen + static_cast<float>(g->xoffset);
        const float glyphTop = top - static_cast<float>(g->yoffset);
        // yoffset runs down from the line's top, and the position given is the glyph's centre: pen
        // 10, xoffset 2 and width 8 give x = 16.
        s->setPosition(left + static_cast<float>(g->width) / 2, glyphTop - static_cast<float>(g->height) / 2);
        s->setColor(getColor());
        s->setOpacity(getOpacity());
        addChild(s);
      }
      pen += static_cast<float>(g->xadvance);
      if (i + 1 < text.size()) pen += static_cast<float>(font_->kerning(cp, text[i + 1]));
    }
  }
}

}  // namespace engine
