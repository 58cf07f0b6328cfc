/*
 * Checks the button that opens the "more games" page, from its node tree to the call that reaches
 * the platform. The fixture writes the button image and installs a recording bridge, so a tap runs
 * through the touch dispatcher, the menu and its item, and ends as a line of text in the bridge's
 * list. The bridge can also act as if there were no platform.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/formats/image.h"
#include "engine/menu/menu_item.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvMenu.h"
#include "framework/qvPlatform.h"
#include "framework/qvPluma.h"

using engine::Vec2;

namespace {

// Stands in for the platform. An empty string means that the call was carried out, and nullopt
// means that there is nobody to carry it out.
class RecordingBridge : public quvora::PlatformBridge {
 public:
  std::optional<std::string> callStatic(const char* cls, const char* name, const char* sig,
                                        const std::vector<std::string>& args) override {
    // The call is noted before the platform check, so refused calls are counted too. Of the
    // arguments, just the first is kept.
    calls.push_back(std::string(cls) + " " + name + " " + sig + " " + (args.empty() ? "" : args[0]));
    if (!hasPlatform) return std::nullopt;
    return std::string();
  }
  std::vector<std::string> calls;
  bool hasPlatform = true;
};

class MoreGamesTest : public ::testing::Test {
 protected:
  MoreGamesTest() {
    // The button takes its size from this image, and the 60 × 40 shows up again in the expected
    // box.
    engine::formats::writePng(fx.resourceRoot() + quvora::kMoreGameButtonImage,
                              engine::formats::Image(60, 40, engine::Rgba(0, 128, 255, 255)));
    quvora::setPlatformBridge(&bridge);
    fx.runScene();
  }
  // The bridge is a member and dies after this body, so the global pointer to it is cleared first.
  ~MoreGamesTest() override { quvora::setPlatformBridge(nullptr); }
  engine::testing::HeadlessFixture fx;
  RecordingBridge bridge;
};

TEST_F(MoreGamesTest, ButtonHangsFromItsTopLeftCornerAtItsPriority) {
  auto* holder = quvora::qvPluma::addMoreGameButton("12345", fx.scene(), 740, 130, 128, -129);
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->getParent(), fx.scene());
  EXPECT_EQ(holder->getZOrder(), 128);
  ASSERT_EQ(holder->getChildrenCount(), 1u);
  auto* menu = dynamic_cast<quvora::qvMenu*>(holder->getChildren()[0].get());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->getZOrder(), -1);
  auto* item = dynamic_cast<engine::TwoImageMenuItem*>(menu->childWithTag(0));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->getZOrder(), 128);
  const engine::Rect box = item->boundingBox();
  // The given point is the top left corner and y points up, so the box starts at 130 - 40 = 90.
  EXPECT_EQ(box, engine::Rect(740, 90, 60, 40));
  fx.step();
  EXPECT_EQ(fx.director().touchDispatcher().priorityOf(menu), -129);
  // The pressed look is a grey tint on the selected image.
  EXPECT_EQ(item->getSelectedImage()->getColor(), (engine::Rgb{160, 160, 160}));
}

TEST_F(MoreGamesTest, PressShowsTheTintAndReleaseCallsThePlatformOnce) {
  auto* holder = quvora::qvPluma::addMoreGameButton("12345", fx.scene(), 100, 300, 1, -129);
  fx.step();
  auto* menu = static_cast<quvora::qvMenu*>(holder->getChildren()[0].get());
  auto* item = static_cast<engine::TwoImageMenuItem*>(menu->childWithTag(0));
  // The button covers x from 100 to 160 and y from 260 to 300, so the point is inside it. Pressing
  // swaps the two images, and the platform is called on release.
  fx.touchDown(0, Vec2(120, 280));
  EXPECT_TRUE(item->isSelected());
  EXPECT_TRUE(item->getSelectedImage()->isVisible());
  EXPECT_FALSE(item->getNormalImage()->isVisible());
  fx.touchUp(0, Vec2(120, 280));
  ASSERT_EQ(bridge.calls.size(), 1u);
  EXPECT_EQ(bridge.calls[0], "quvora/exts/Pluma startMoreGameActivity (Ljava/lang/String;)V 12345");

  bridge.hasPlatform = false;
  // The second tap still reaches the bridge, which makes two calls. The refusal ends in a log line
  // instead of a failure.
  fx.tap(Vec2(120, 280));
  EXPECT_EQ(bridge.calls.size(), 2u);
  EXPECT_TRUE(fx.log().contains("no startMoreGameActivity"));
}

}  // namespace
