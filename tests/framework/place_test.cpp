// The placing helper and the layout rows the screens place from.
#include <gtest/gtest.h>

#include "engine/testing/headless_fixture.h"
#include "framework/qvPlace.h"

namespace {

using engine::Node;
using engine::Vec2;
using quvora::Placement;

constexpr Placement kRows[] = {
    {"tagged", "a.png", {0.5f, 0.5f}, {400, 240}, 3, 77},
    {"untagged", nullptr, {0, 1}, {20, 477}, 1},
};
// A name is looked up while compiling: a row the table lacks is a build error.
static_assert(&quvora::layoutRow(kRows, "untagged") == &kRows[1]);

TEST(Place, ARowGivesAnchorPositionZAndTag) {
  engine::testing::HeadlessFixture fx;
  Node* parent = Node::create();
  Node* node = Node::create();
  EXPECT_EQ(quvora::place(parent, node, quvora::layoutRow(kRows, "tagged")), node);
  EXPECT_EQ(node->getParent(), parent);
  EXPECT_EQ(node->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(node->getPosition(), Vec2(400, 240));
  EXPECT_EQ(node->getZOrder(), 3);
  EXPECT_EQ(node->getTag(), 77);
}

// Menu items get their tags when they are made; a row without one must not
// take it away, or their callbacks could no longer tell them apart.
TEST(Place, ARowWithoutATagKeepsTheNodesOwn) {
  engine::testing::HeadlessFixture fx;
  Node* parent = Node::create();
  Node* item = Node::create();
  item->setTag(202);
  quvora::place(parent, item, quvora::layoutRow(kRows, "untagged"));
  EXPECT_EQ(item->getTag(), 202);
  EXPECT_EQ(item->getZOrder(), 1);
  EXPECT_EQ(item->getAnchorPoint(), Vec2(0, 1));
}

// A place worked out from the row (a picture's size taken off) replaces the
// row's position only.
TEST(Place, AWorkedOutPositionKeepsTheRestOfTheRow) {
  engine::testing::HeadlessFixture fx;
  Node* parent = Node::create();
  Node* node = Node::create();
  const Placement& row = quvora::layoutRow(kRows, "tagged");
  quvora::place(parent, node, row, Vec2(row.pos.x - 30, row.pos.y));
  EXPECT_EQ(node->getPosition(), Vec2(370, 240));
  EXPECT_EQ(node->getAnchorPoint(), row.anchor);
  EXPECT_EQ(node->getZOrder(), 3);
  EXPECT_EQ(node->getTag(), 77);
}

}  // namespace
