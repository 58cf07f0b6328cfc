/*
 * Records clip and render-target changes as commands appended to one list in call order. Each
 * method sets only the fields its kind needs.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

namespace engine {

Rect DrawCommand::bounds() const {
  // Starts from the first corner, since starting from zero would stretch the box to the origin.
  // Corners spanning (2, 1) to (5, 7) give Rect(2, 1, 3, 6).
  float x0 = pos[0].x, x1 = pos[0].x, y0 = pos[0].y, y1 = pos[0].y;
  for (const Vec2& p : pos) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

void DrawList::pushClip(const Rect& r) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PushClip;
  c.clip = r;
  commands_.push_back(std::move(c));
}

void DrawList::popClip() {
  DrawCommand c;
  c.kind = DrawCommand::Kind::PopClip;
  commands_.push_back(std::move(c));
}

void DrawList::beginTarget(Texture* t, bool clear, Rgba clearColor) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::BeginTarget;
  c.texture = t;
  c.clear = clear;
  c.color = clearColor;
  commands_.push_back(std::move(c));
}

void DrawList::endTarget() {
  DrawCommand c;
  c.kind = DrawCommand::Kind::EndTarget;
  commands_.push_back(std::move(c));
}

}  // namespace engine
