// Where the nodes of a scene stand as a finger sees them: the window-pixel
// centre and visibility of every tagged node, for scripted runs that aim at
// what is on screen instead of at fixed coordinates.
#pragma once

#include <optional>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {

class Node;

struct TaggedNode {
  int tag = 0;
  // The centre of the node's content box in window pixels (origin top-left).
  Vec2 centre;
  // The node and every ancestor are visible.
  bool visible = false;
};

// A design point (origin bottom-left) in window pixels, through the
// director's view; the point itself when there is no view.
Vec2 designToWindow(Vec2 designPoint);

// The centre of the node's content box in window pixels.
Vec2 windowCentre(const Node& node);

// Every node below `root` (and `root`) with a tag, in drawing order.
std::vector<TaggedNode> taggedNodes(const Node* root);

// The centre of the visible node with the tag that is drawn last (the one on
// top, which a touch there reaches first); nothing when none is visible.
std::optional<Vec2> visibleTaggedCentre(const Node* root, int tag);

}  // namespace engine
