/*
 * Arranges existing nodes inside a new parent by setting each child's anchor and position and
 * sizing the parent to fit. The form row has a fixed width and pins its children to the two ends;
 * the spliced node first measures all its children, then places them one after another.
 */
#include "framework/qvNode.h"

#include <algorithm>
#include <cstdarg>
#include <vector>

#include "engine/base/log.h"

namespace quvora {

using engine::Node;
using engine::Size;
using engine::Vec2;

Node* qvNode::Create() { return Node::create(); }

Node* qvNode::CreateWithSize(Size size) {
  Node* n = Node::create();
  n->setContentSize(size);
  return n;
}

Node* qvNode::CreateFormItemNode(float width, int align, Node* left, Node* right) {
  const float lh = left ? left->getContentSize().height : 0;
  const float rh = right ? right->getContentSize().height : 0;
  const float h = std::max(lh, rh);
  Node* row = CreateWithSize(Size(width, h));
  // Both children sit at height h / 2, so the anchor alone decides the alignment.
  float ay = 0.5f;
  if (align == 16) ay = 1;
  if (align == 48) ay = 0;
  if (left) {
    left->setAnchorPoint(Vec2(0, ay));
    left->setPosition(0, h / 2);
    row->addChild(left, 0);
  }
  if (right) {
    right->setAnchorPoint(Vec2(1, ay));
    right->setPosition(width, h / 2);
    row->addChild(right, 0);
  }
  return row;
}

Node* qvNode::CreateSplicedNode(int align, float gap, Node* first, Node* second, ...) {
  if (!first || !second) {
    engine::log("qvNode: CreateSplicedNode needs two nodes, got a null one");
    return nullptr;
  }
  std::vector<Node*> nodes{first, second};
  va_list args;
  va_start(args, second);
  // Each extra argument is read as a Node*, so the list must end with a null of pointer type; a
  // plain 0 is an int.
  for (int i = 0; i < kMaxExtraNodes; ++i) {
    Node* n = va_arg(args, Node*);
    if (!n) break;
    nodes.push_back(n);
  }
  va_end(args);

  Node* out = Node::create();
  // 16 and 48 have their low four bits clear and give a row; 1 and 3 give a column.
  const bool row = (align & 0xF) == 0;
  float sum = 0, widest = 0, tallest = 0;
  for (Node* n : nodes) {
    const Size s = n->getContentSize();
    sum += row ? s.width : s.height;
    widest = std::max(widest, s.width);
    tallest = std::max(tallest, s.height);
  }
  const float gaps = gap * static_cast<float>(nodes.size() - 1);
  out->setContentSize(row ? Size(sum + gaps, tallest) : Size(widest, sum + gaps));

  float before = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    // Widths 10, 20 and 30 with gap 5 start at 0, 15 and 40, and the row is 60 + 10 = 70 wide.
    const float at = before + static_cast<float>(i) * gap;
    if (row) {
      if (align == 16) {
        n->setAnchorPoint(Vec2(0, 1));
        n->setPosition(at, tallest);
      } else if (align == 48) {
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(at, 0);
      } else {
        n->setAnchorPoint(Vec2(0, 0.5f));
        n->setPosition(at, tallest / 2);
      }
      before += n->getContentSize().width;
    } else {
      if (align == 1) {
        n->setAnchorPoint(Vec2(0, 0));
        n->setPosition(0, at);
      } else if (align == 3) {
        n->setAnchorPoint(Vec2(1, 0));
        n->setPosition(widest, at);
      } else {
        n->setAnchorPoint(Vec2(0.5f, 0));
        n->setPosition(widest / 2, at);
      }
      before += n->getContentSize().height;
    }
    out->addChild(n, 0);
  }
  return out;
}

}  // namespace quvora
