/*
 * Checks two kinds of label node: one that cuts its characters out of a grid image, and one that
 * puts an outline around another node. The fixture writes a digit strip whose grey levels identify
 * the cells, so a rectangle or a pixel tells which cell was used. Layout is checked on the child
 * sprites, while the pixel tests add the label to the fixture's scene, render a frame and read it
 * back.
 */
#include <gtest/gtest.h>

#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/truetype_label.h"
#include "framework/qvLabels.h"
#include "render_check.h"

using engine::Rect;
using engine::Rgba;
using engine::Vec2;
using quvora::qvLabelAtlas;
using quvora::qvLabelTTFStroke;

namespace {

class LabelsTest : public ::testing::Test {
 protected:
  // The strip has to be on disk before a test body asks for it by name. fx is a member, so it is
  // already built here.
  LabelsTest() {
    // Ten 8 × 12 cells; cell i is filled with the grey level 20·(i + 1).
    engine::formats::Image digits(80, 12);
    for (int i = 0; i < 10; ++i) {
      const auto v = static_cast<uint8_t>(20 * (i + 1));
      digits.fillRect(8 * i, 0, 8, 12, Rgba(v, v, v, 255));
    }
    engine::formats::writePng(fx.resourceRoot() + "digits.png", digits);
    fx.runScene();
  }
  engine::testing::HeadlessFixture fx;
};

// The index of a character in the map string picks its cell, and its place in the text picks its
// position: 8 is cell 8, so its rectangle starts at x = 64, but it is drawn fourth, at 3 · 8 = 24.
TEST_F(LabelsTest, AtlasShowsTheCellsOfTheText) {
  auto* l = qvLabelAtlas::Create("2048", "digits.png", 10, 1, "0123456789");
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->getContentSize(), engine::Size(32, 12));
  ASSERT_EQ(l->getChildrenCount(), 4u);
  const int cells[] = {2, 0, 4, 8};
  for (int k = 0; k < 4; ++k) {
    auto* s = static_cast<engine::Sprite*>(l->getChildren()[static_cast<std::size_t>(k)].get());
    EXPECT_EQ(s->getTextureRect(), Rect(8.0f * static_cast<float>(cells[k]), 0, 8, 12)) << k;
    EXPECT_EQ(s->getPosition(), Vec2(8.0f * static_cast<float>(k), 0)) << k;
  }
  EXPECT_EQ(l->getText(), "2048");

  // The literal is split because a hex escape runs on over following hex digits and would take in
  // the 9. The three bytes are one UTF-8 character, so the text has four places.
  l->setText(
      "1x\xE4\xB8\xAD"
      "9");  // two characters not in the map
  EXPECT_EQ(l->getContentSize().width, 32);
  ASSERT_EQ(l->getChildrenCount(), 2u);
  EXPECT_EQ(l->getChildren()[1]->getPositionX(), 24) << "gaps keep their width";
}

TEST_F(LabelsTest, AtlasOnPartOfTheImageAndEmptyGrids) {
  auto* l = qvLabelAtlas::Create("5", "digits.png", Rect(40, 0, 40, 12), 5, 1, "56789");
  ASSERT_NE(l, nullptr);
  // Cells count from the left edge of the given part: 40 + 3 · 8 = 64.
  EXPECT_EQ(l->rectAt(3), Rect(64, 0, 8, 12));
  EXPECT_EQ(qvLabelAtlas::Create("1", "digits.png", 0, 1, "0123456789"), nullptr);
  EXPECT_EQ(qvLabelAtlas::Create("1", "digits.png", 10, 0, "0123456789"), nullptr);
}

TEST_F(LabelsTest, AtlasScreenshot) {
  qvtest::PixelFrame frame(fx);
  ASSERT_TRUE(frame.ok());
  auto* l = qvLabelAtlas::Create("2048", "digits.png", 10, 1, "0123456789");
  l->setPosition(100, 100);
  fx.scene()->addChild(l);
  frame.render();
  // Cells 2, 0, 4 and 8 hold 20 · (cell + 1). The samples lie in the middle of the 8 × 12 cells.
  const uint8_t want[] = {60, 20, 100, 180};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(frame.at(104 + 8 * k, 106), Rgba(want[k], want[k], want[k], 255)) << k;
  // The text ends at 100 + 4 · 8 = 132, so this point shows the clear colour.
  EXPECT_EQ(frame.at(134, 106), Rgba(0, 0, 0, 255));
}

TEST_F(LabelsTest, StrokeAddsTwiceTheStrokeAndOutlinesInItsColour) {
  qvtest::PixelFrame frame(fx);
  ASSERT_TRUE(frame.ok());
  // A plain 20 × 10 white sprite stands in for the TrueType label's image.
  engine::formats::writePng(fx.resourceRoot() + "block.png", engine::formats::Image(20, 10, Rgba(255, 255, 255, 255)));
  auto* label = engine::Sprite::create("block.png");
  auto* n = qvLabelTTFStroke::create(label, engine::Rgb(255, 0, 0), engine::Rgb(0, 0, 255), 2);
  ASSERT_NE(n, nullptr);
  // The stroke is added on both sides: 20 + 2 · 2 and 10 + 2 · 2.
  EXPECT_EQ(n->getContentSize(), engine::Size(24, 14));
  EXPECT_EQ(n->getChildrenCount(), 1u);
  n->setPosition(200, 200);
  fx.scene()->addChild(n);
  frame.render();
  EXPECT_EQ(frame.at(212, 207), Rgba(0, 0, 255, 255)) << "text colour in the middle";
  const Rgba edge = frame.at(200, 207);  // inside the 2-point outline
  // A bound instead of an exact value leaves room for blending at the edge.
  EXPECT_GT(edge.r, 200);
  EXPECT_EQ(edge.b, 0);
  EXPECT_EQ(frame.at(197, 207), Rgba(0, 0, 0, 255));

  auto* ttf = engine::TrueTypeLabel::create("Go", "", 20);
  auto* stroked = qvLabelTTFStroke::create(ttf, engine::Rgb(0, 0, 0), engine::Rgb(255, 255, 255), 2);
  // The casts drop the fraction of the padded size: a text 23.6 wide gives 27.
  EXPECT_EQ(stroked->getContentSize().width, static_cast<float>(static_cast<int>(ttf->getContentSize().width + 4)));
  EXPECT_EQ(stroked->getContentSize().height, static_cast<float>(static_cast<int>(ttf->getContentSize().height + 4)));
}

}  // namespace
