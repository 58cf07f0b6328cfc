#include <gtest/gtest.h>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/director/director.h"
#include "widgets/SheetHelpers.h"

using quvora::createColumnMenuItem;
using quvora::createFrameCellSprite;
using quvora::createFrameGridAnimation;
using quvora::createGameButtonSprite;
using quvora::createGridAnimation;
using quvora::createGridCellSprite;
using quvora::createSheetMenuItem;
using quvora::kPressedTint;
using quvora::spriteOrPlaceholder;

namespace {

using engine::Rect;

class SheetHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Director::reset(); }
  // The tests release nothing themselves, so the pool is drained first, while the frame cache and
  // the director still stand.
  void TearDown() override {
    engine::AutoreleasePool::current().drain();
    engine::SpriteFrameCache::reset();
    engine::Director::reset();
  }
  static engine::Texture* tex(int w, int h) { return engine::Texture::createPlaceholder(w, h); }
};

void expectRect(const Rect& r, float x, float y, float w, float h) {
  EXPECT_FLOAT_EQ(r.origin.x, x);
  EXPECT_FLOAT_EQ(r.origin.y, y);
  EXPECT_FLOAT_EQ(r.size.width, w);
  EXPECT_FLOAT_EQ(r.size.height, h);
}

TEST_F(SheetHelpersTest, GridCellRectangles) {
  // Cell 7 of a 3 by 3 grid is row 7 / 3 = 2 and column 7 % 3 = 1, so it starts at (100, 200). An
  // index past the end is held to the last cell: 9 becomes 8, and 5 in a single-cell grid becomes
  // 0.
  struct Case {
    int w, h, cols, rows, index;
    Rect expected;
  } cases[] = {
      {300, 300, 1, 1, 5, Rect(0, 0, 300, 300)},     {300, 300, 3, 3, 4, Rect(100, 100, 100, 100)},
      {300, 300, 3, 3, 7, Rect(100, 200, 100, 100)}, {100, 50, 3, 1, 2, Rect(200.f / 3, 0, 100.f / 3, 50)},
      {300, 300, 3, 3, 9, Rect(200, 200, 100, 100)},  // beyond the grid: the last cell
  };
  for (const Case& c : cases) {
    engine::Sprite* s = createGridCellSprite(tex(c.w, c.h), c.cols, c.rows, c.index);
    ASSERT_NE(s, nullptr);
    SCOPED_TRACE(c.index);
    expectRect(s->getTextureRect(), c.expected.origin.x, c.expected.origin.y, c.expected.size.width,
               c.expected.size.height);
  }
}

// Callers can test one thing, null, for an empty grid, a missing texture and an unknown frame name
// alike; spriteOrPlaceholder turns that null into a sprite.
TEST_F(SheetHelpersTest, BadGridOrTextureGivesNull) {
  EXPECT_EQ(createGridCellSprite(tex(10, 10), 0, 3, 0), nullptr);
  EXPECT_EQ(createGridCellSprite(tex(10, 10), 3, 0, 0), nullptr);
  EXPECT_EQ(createGridCellSprite(nullptr, 3, 3, 0), nullptr);
  EXPECT_EQ(createGridAnimation(tex(10, 10), 0, 1, 0, 1, 0.1f), nullptr);
  EXPECT_EQ(createFrameCellSprite("nope.png", 1, 3, 0), nullptr);
  EXPECT_NE(spriteOrPlaceholder(createFrameCellSprite("nope.png", 1, 3, 0)), nullptr);
}

TEST_F(SheetHelpersTest, MenuItemWithoutSelectedCellIsTheNormalCellTinted) {
  // The last two arguments are the normal and the pressed cell; -1 stands for no pressed cell.
  engine::TwoImageMenuItem* item = createSheetMenuItem(nullptr, nullptr, 42, tex(200, 100), 2, 1, 1, -1);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getTag(), 42);
  auto* normal = static_cast<engine::Sprite*>(item->getNormalImage());
  auto* pressed = static_cast<engine::Sprite*>(item->getSelectedImage());
  ASSERT_NE(pressed, nullptr);
  // They must be separate sprites, or the tint would show on the normal image too.
  EXPECT_NE(normal, pressed);
  EXPECT_EQ(normal->getTextureRect(), pressed->getTextureRect());
  EXPECT_EQ(pressed->getColor(), kPressedTint);
  EXPECT_EQ(normal->getColor(), engine::Rgb(255, 255, 255));
  // With its own pressed cell, no tint.
  item = createColumnMenuItem(nullptr, nullptr, 1, tex(100, 300), 3, 2);
  expectRect(static_cast<engine::Sprite*>(item->getNormalImage())->getTextureRect(), 0, 200, 100, 100);
  item = createSheetMenuItem(nullptr, nullptr, 1, tex(200, 100), 2, 1, 0, 1);
  pressed = static_cast<engine::Sprite*>(item->getSelectedImage());
  expectRect(pressed->getTextureRect(), 100, 0, 100, 100);
  EXPECT_EQ(pressed->getColor(), engine::Rgb(255, 255, 255));
}

TEST_F(SheetHelpersTest, GridAnimationRunsAcrossRows) {
  // Cells 4 to 7, both ends included, give four frames. With six columns, 4 and 5 end the first
  // row, and 6 and 7 open the second at y 100.
  engine::Animation* a = createGridAnimation(tex(600, 200), 6, 2, 4, 7, 0.2f);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->frameCount(), 4u);
  EXPECT_FLOAT_EQ(a->getDelay(), 0.2f);
  const float xs[] = {400, 500, 0, 100};
  const float ys[] = {0, 0, 100, 100};
  for (int i = 0; i < 4; ++i) expectRect(a->getFrames()[i]->getRect(), xs[i], ys[i], 100, 100);
}

TEST_F(SheetHelpersTest, RotatedFrameIsSlicedAcrossItsStoredRegion) {
  engine::Texture* sheet = tex(512, 512);
  // The frame is 60 by 200 upright but lies turned in the sheet, where it covers 200 by 60 from
  // (10, 20).
  engine::SpriteFrameCache::instance().addFrame(
      "game_btn.png",
      engine::SpriteFrame::create(sheet, Rect(10, 20, 60, 200), true, engine::Vec2(), engine::Size(200, 60)));
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* s = createGameButtonSprite(i);
    ASSERT_NE(s, nullptr);
    // Three upright columns are three stored strips, each 60 / 3 = 20 high, at y 20, 40 and 60.
    // The rotation of -90 stands them up again.
    expectRect(s->getTextureRect(), 10, 20 + 20.f * static_cast<float>(i), 200, 20);
    EXPECT_FLOAT_EQ(s->getRotation(), -90);
    EXPECT_EQ(s->getTexture(), sheet);
  }
  engine::SpriteFrameCache::instance().addFrame("plain.png", engine::SpriteFrame::create(sheet, Rect(0, 100, 80, 40)));
  engine::Sprite* s = createFrameCellSprite("plain.png", 2, 2, 3);
  expectRect(s->getTextureRect(), 40, 120, 40, 20);
  EXPECT_FLOAT_EQ(s->getRotation(), 0);
  engine::Animation* a = createFrameGridAnimation("plain.png", 2, 3, 0.1f);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->frameCount(), 3u);
  // Three frames in two columns take two rows, so the last one opens the second row at 100 + 40 /
  // 2 = 120.
  expectRect(a->getFrames()[2]->getRect(), 0, 120, 40, 20);
}

}  // namespace
