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

DrawList* DrawList::lender_ = nullptr;
uint64_t DrawList::lentSerial_ = 0;

namespace {
uint64_t g_serials = 0;
}  // namespace

DrawList::~DrawList() {
  if (lender_ == this) {
    lender_ = nullptr;
    lentSerial_ = 0;
  }
}

DrawList::DrawList(const DrawList& other) { copyFrom(other); }

DrawList& DrawList::operator=(const DrawList& other) {
  if (this != &other) {
    clear();
    copyFrom(other);
  }
  return *this;
}

void DrawList::copyFrom(const DrawList& other) {
  entries_.reserve(other.entries_.size());
  owned_.reserve(other.entries_.size());
  for (uintptr_t e : other.entries_) {
    DrawCommand& c = emplaceQuad();
    c = other.resolve(e);
    // Where a node keeps its command is the node's business, not the copy's.
    c.keep = nullptr;
  }
}

void DrawList::clear() {
  entries_.clear();
  owned_.clear();
  if (lender_ == this) lentSerial_ = ++g_serials;
}

void DrawList::lendKeptCommands() {
  if (lender_) return;  // one lender at a time
  lender_ = this;
  lentSerial_ = ++g_serials;
}

void DrawList::giveBack(uint64_t ticket) {
  if (!isLent(ticket)) return;
  DrawList& l = *lender_;
  uintptr_t& e = l.entries_[ticket & ((uint64_t{1} << kIndexBits) - 1)];
  if (e & 1) return;
  DrawCommand copy = l.resolve(e);
  copy.keep = nullptr;
  e = ownedEntry(l.owned_.size());
  l.owned_.push_back(std::move(copy));
}

void DrawList::pushClip(const Rect& r) {
  DrawCommand& c = emplaceQuad();
  c.kind = DrawCommand::Kind::PushClip;
  c.clip = r;
}

void DrawList::popClip() { emplaceQuad().kind = DrawCommand::Kind::PopClip; }

void DrawList::beginTarget(Texture* t, bool clear, Rgba clearColor) {
  DrawCommand& c = emplaceQuad();
  c.kind = DrawCommand::Kind::BeginTarget;
  c.texture = t;
  c.clear = clear;
  c.color = clearColor;
}

void DrawList::endTarget() { emplaceQuad().kind = DrawCommand::Kind::EndTarget; }

}  // namespace engine
