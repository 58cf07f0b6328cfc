// Placing a node: anchor, position and parent in one call, the way every
// screen puts its pictures where the 800x480 design has them.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/base/geometry.h"
#include "engine/scene/node.h"

namespace quvora {

// `node` anchored at `anchor`, put at `pos` and added to `parent` at `z`
// (with `tag` when one is given); returns `node`.
template <class N>
N* place(engine::Node* parent, N* node, engine::Vec2 anchor, engine::Vec2 pos, int z,
         int tag = engine::Node::kInvalidTag) {
  node->setAnchorPoint(anchor);
  node->setPosition(pos);
  if (tag == engine::Node::kInvalidTag)
    parent->addChild(node, z);
  else
    parent->addChild(node, z, tag);
  return node;
}

// One node of a screen's layout: the screens keep these in a table beside
// their code, one row a node, in the design's coordinates (origin bottom
// left). A node whose place depends on its picture's size keeps the design's
// edge here and the caller takes the size off (see the second place()).
struct Placement {
  const char* what;     // the row's name, for layoutRow()
  const char* picture;  // its picture or frame; null for a node built otherwise
  engine::Vec2 anchor;
  engine::Vec2 pos;
  int z = 0;
  int tag = engine::Node::kInvalidTag;
};

// The row of `rows` named `what`; a name the table lacks does not compile.
template <std::size_t N>
consteval const Placement& layoutRow(const Placement (&rows)[N], std::string_view what) {
  for (const Placement& row : rows)
    if (what == row.what) return row;
  throw "no such row in the layout";
}

// `node` placed by its row.
template <class N>
N* place(engine::Node* parent, N* node, const Placement& row) {
  return place(parent, node, row.anchor, row.pos, row.z, row.tag);
}
// `node` placed by its row, at `pos` worked out from the row's own.
template <class N>
N* place(engine::Node* parent, N* node, const Placement& row, engine::Vec2 pos) {
  return place(parent, node, row.anchor, pos, row.z, row.tag);
}

}  // namespace quvora
