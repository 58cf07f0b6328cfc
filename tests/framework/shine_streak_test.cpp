#include <gtest/gtest.h>

#include "engine/formats/image.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvDevice.h"
#include "framework/qvShineStreak.h"
#include "render_check.h"

using engine::Rgba;
using quvora::qvShineStreak;

namespace {

class ShineStreakTest : public ::testing::Test {
 protected:
  ShineStreakTest() {
    quvora::qvDevice::getDevice()->setViewSizeType(3, 0);
    // A 40 × 20 image, opaque red on its left half only, and a 10 × 20 white band.
    engine::formats::Image image(40, 20);
    image.fillRect(0, 0, 20, 20, Rgba(255, 0, 0, 255));
    engine::formats::writePng(fx.resourceRoot() + "v3/star.png", image);
    engine::formats::writePng(fx.resourceRoot() + "v3/band.png",
                              engine::formats::Image(10, 20, Rgba(255, 255, 255, 255)));
    fx.runScene();
  }
  ~ShineStreakTest() override { quvora::qvDevice::purgeDevice(); }
  engine::testing::HeadlessFixture fx;
};

TEST_F(ShineStreakTest, RefusesAPeriodOfZero) {
  EXPECT_EQ(qvShineStreak::createWithFile("star.png", "band.png", 0), nullptr);
  EXPECT_EQ(qvShineStreak::createWithFile("star.png", "band.png", -1), nullptr);
}

TEST_F(ShineStreakTest, BandSweepsOncePerPeriodWithOneChild) {
  auto* s = qvShineStreak::createWithFile("star.png", "band.png", 2);
  ASSERT_NE(s, nullptr);
  fx.scene()->addChild(s);
  EXPECT_EQ(s->getContentSize(), engine::Size(40, 20));
  // X = 2·10 + 40 = 60; the result sprite stands at -10 + 60·e/2.
  // Frame 0: the band [-10, 0] lies wholly left of the image; frame 3, one
  // period in: [50, 60], a band width beyond the right edge at 40; then it
  // wraps.
  const float dts[] = {0, 0.5f, 1.0f, 0.5f, 0.25f};
  const float elapsed[] = {0, 0.5f, 1.5f, 2.0f, 0.25f};
  for (int i = 0; i < 5; ++i) {
    fx.step(1, dts[i]);
    EXPECT_FLOAT_EQ(s->getElapsed(), elapsed[i]) << i;
    ASSERT_EQ(s->getChildrenCount(), 1u) << i;
    const engine::Node* child = s->getChildren()[0].get();
    EXPECT_FLOAT_EQ(child->getPositionX(), -10 + 30 * elapsed[i]) << i;
    EXPECT_EQ(child->getContentSize(), engine::Size(10, 20));
  }
}

TEST_F(ShineStreakTest, OnlyTheBandOverOpaquePixelsShows) {
  qvtest::PixelFrame frame(fx);
  ASSERT_TRUE(frame.ok());
  auto* s = qvShineStreak::createWithFile("star.png", "band.png", 2);
  s->setPosition(100, 100);
  fx.scene()->addChild(s);
  fx.step(1, 0.5f);  // band over node x 5..15, on the opaque half
  frame.render(0);   // reads that frame back
  const Rgba band = frame.at(110, 110);
  EXPECT_GT(band.r, 200);
  EXPECT_GT(band.g, 200) << "white band, not the red image";
  EXPECT_EQ(frame.at(102, 110), Rgba(0, 0, 0, 255)) << "the image itself is not drawn";
  EXPECT_EQ(frame.at(125, 110), Rgba(0, 0, 0, 255));
  // The next frame redraws the same target with the band moved to 8..18.
  fx.step(1, 0.1f);
  frame.render(0);
  EXPECT_GT(frame.at(116, 110).g, 200);
  EXPECT_EQ(frame.at(106, 110), Rgba(0, 0, 0, 255));
}

}  // namespace
