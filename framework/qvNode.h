// Builders of plain nodes that hold other nodes in simple layouts.
#pragma once
#include "engine/scene/node.h"

namespace quvora {

class qvNode {
 public:
  // Nodes after `second` that CreateSplicedNode takes at most.
  static constexpr int kMaxExtraNodes = 100;

  static engine::Node* Create();
  static engine::Node* CreateWithSize(engine::Size size);
  // A row `width` wide, `left` at its left end and `right` at its right end,
  // as high as the taller of the two. Align 16 hangs both below the middle
  // line, 48 stands them on it, anything else centres them.
  static engine::Node* CreateFormItemNode(float width, int align, engine::Node* left, engine::Node* right);
  // The nodes `gap` apart; the list ends with a null pointer. Low four bits
  // of `align` 0: a row (16 top, 48 bottom, else centred); otherwise a
  // column built upward from `first` (1 left, 3 right, else centred). A null
  // `first` or `second` gives null (logged).
  static engine::Node* CreateSplicedNode(int align, float gap, engine::Node* first, engine::Node* second, ...);
};

}  // namespace quvora
