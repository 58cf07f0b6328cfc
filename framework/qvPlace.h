// Placing a node: anchor, position and parent in one call, the way every
// screen puts its pictures where the 800x480 design has them.
#pragma once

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

}  // namespace quvora
