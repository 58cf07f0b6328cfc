/*
 * Checks the builders that put existing nodes into a new parent and work out its size. Plain boxes
 * of known size go in, and the tests compare the parent's content size with the anchors and
 * positions given to the boxes. One builder lines up a null-terminated list in a column or a row,
 * the other places two nodes at the ends of a form row.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/headless_fixture.h"
#include "framework/qvNode.h"

using engine::Node;
using engine::Size;
using engine::Vec2;
using quvora::qvNode;

namespace {

Node* box(float w, float h) { return qvNode::CreateWithSize(Size(w, h)); }

// One row of the table. The align value picks both the direction and the edge: 1, 2, 3 and 17 give
// columns, 0, 16 and 48 give rows.
struct SpliceCase {
  const char* name;
  int align;
  Size total;
  // Anchor and position of the three nodes (10×20, 30×5, 20×10), gap 4.
  Vec2 anchor;
  std::vector<Vec2> pos;
};

class SplicedNode : public ::testing::TestWithParam<SpliceCase> {
 protected:
  engine::testing::HeadlessFixture fx;
};

// A column is as wide as its widest node and as high as all nodes plus two gaps: 20 + 5 + 10 + 2 ·
// 4 = 43, with the nodes at 0, 20 + 4 = 24 and 24 + 5 + 4 = 33. A row swaps the axes: 10 + 30 + 20
// + 8 = 68 wide, with the nodes at 0, 14 and 48.
TEST_P(SplicedNode, PlacesTheNodes) {
  const SpliceCase& c = GetParam();
  Node* a = box(10, 20);
  Node* b = box(30, 5);
  Node* d = box(20, 10);
  // The list is variadic, so the null pointer at the end is what stops the reading.
  Node* n = qvNode::CreateSplicedNode(c.align, 4, a, b, d, nullptr);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->getContentSize(), c.total);
  Node* nodes[] = {a, b, d};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[i]->getParent(), n);
    EXPECT_EQ(nodes[i]->getAnchorPoint(), c.anchor) << i;
    EXPECT_EQ(nodes[i]->getPosition(), c.pos[static_cast<std::size_t>(i)]) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplicedNode,
    ::testing::Values(
        SpliceCase{"column_centred", 2, Size(30, 43), Vec2(0.5f, 0), {Vec2(15, 0), Vec2(15, 24), Vec2(15, 33)}},
        SpliceCase{"column_17_centred", 17, Size(30, 43), Vec2(0.5f, 0), {Vec2(15, 0), Vec2(15, 24), Vec2(15, 33)}},
        SpliceCase{"column_left", 1, Size(30, 43), Vec2(0, 0), {Vec2(0, 0), Vec2(0, 24), Vec2(0, 33)}},
        SpliceCase{"column_right", 3, Size(30, 43), Vec2(1, 0), {Vec2(30, 0), Vec2(30, 24), Vec2(30, 33)}},
        SpliceCase{"row_top", 16, Size(68, 20), Vec2(0, 1), {Vec2(0, 20), Vec2(14, 20), Vec2(48, 20)}},
        SpliceCase{"row_bottom", 48, Size(68, 20), Vec2(0, 0), {Vec2(0, 0), Vec2(14, 0), Vec2(48, 0)}},
        SpliceCase{"row_centred", 0, Size(68, 20), Vec2(0, 0.5f), {Vec2(0, 10), Vec2(14, 10), Vec2(48, 10)}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NodeBuilders, SplicedNodeKeepsAtMost102Nodes) {
  engine::testing::HeadlessFixture fx;
  std::vector<Node*> n;
  for (int i = 0; i < 105; ++i) n.push_back(box(1, 1));
  // 103 extra nodes after the first two; the call reads 100 of them and
  // never reaches the rest.
  Node* out = qvNode::CreateSplicedNode(
      1, 0, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], n[13], n[14], n[15], n[16],
      n[17], n[18], n[19], n[20], n[21], n[22], n[23], n[24], n[25], n[26], n[27], n[28], n[29], n[30], n[31], n[32],
      n[33], n[34], n[35], n[36], n[37], n[38], n[39], n[40], n[41], n[42], n[43], n[44], n[45], n[46], n[47], n[48],
      n[49], n[50], n[51], n[52], n[53], n[54], n[55], n[56], n[57], n[58], n[59], n[60], n[61], n[62], n[63], n[64],
      n[65], n[66], n[67], n[68], n[69], n[70], n[71], n[72], n[73], n[74], n[75], n[76], n[77], n[78], n[79], n[80],
      n[81], n[82], n[83], n[84], n[85], n[86], n[87], n[88], n[89], n[90], n[91], n[92], n[93], n[94], n[95], n[96],
      n[97], n[98], n[99], n[100], n[101], n[102], n[103], n[104], nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->getChildrenCount(), 102u);
  EXPECT_EQ(n[102]->getParent(), nullptr);
  // With boxes 1 high and no gap the height equals the number of nodes placed, which confirms the
  // count a second way.
  EXPECT_EQ(out->getContentSize().height, 102);
}

TEST(NodeBuilders, NullNodesGiveNull) {
  engine::testing::HeadlessFixture fx;
  // The first two nodes are required. Here the null stands in the place of the second one, so a
  // single box does not make a spliced node.
  EXPECT_EQ(qvNode::CreateSplicedNode(0, 1, box(1, 1), nullptr), nullptr);
  EXPECT_EQ(qvNode::CreateSplicedNode(0, 1, nullptr, box(1, 1), nullptr), nullptr);
}

TEST(NodeBuilders, FormItemTakesTheTallerHeight) {
  engine::testing::HeadlessFixture fx;
  struct Case {
    int align;
    float ay;
  };
  // 16 and 48 pick the anchor's y as 1 and 0, and 7 stands for a value that is neither and gets
  // the middle.
  for (Case c : {Case{16, 1}, Case{48, 0}, Case{7, 0.5f}}) {
    Node* l = box(40, 30);
    Node* r = box(20, 10);
    Node* row = qvNode::CreateFormItemNode(200, c.align, l, r);
    EXPECT_EQ(row->getContentSize(), Size(200, 30));
    // Both nodes sit at half of the taller height, 30 / 2 = 15, whatever the alignment, which
    // changes just the anchors. The right node's anchor x of 1 makes it end at the row's edge,
    // 200.
    EXPECT_EQ(l->getPosition(), Vec2(0, 15));
    EXPECT_EQ(r->getPosition(), Vec2(200, 15));
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0, c.ay)) << c.align;
    EXPECT_EQ(r->getAnchorPoint(), Vec2(1, c.ay)) << c.align;
  }
}

}  // namespace
