#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/qvLayer.h"
#include "framework/qvScreens.h"

using quvora::qvScreens;
using quvora::ScreenArgs;

namespace {

// Clears on both sides, so a test neither sees older entries nor leaves its own behind.
struct ScreensTest : ::testing::Test {
  void SetUp() override { qvScreens::clear(); }
  void TearDown() override { qvScreens::clear(); }
};

TEST_F(ScreensTest, FactoryGetsTheCallersArgumentsAndTheTypeIsChecked) {
  ScreenArgs seen;
  qvScreens::install("TollScene", [&](const ScreenArgs& a) -> engine::Node* {
    seen = a;
    return quvora::qvScene::create();
  });
  ASSERT_TRUE(qvScreens::has("TollScene"));
  // The RefPtr holds a reference to the new scene while the captured arguments are compared.
  engine::RefPtr<quvora::qvScene> scene = qvScreens::create<quvora::qvScene>("TollScene", {.level = 9, .code = 5});
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(seen.level, 9);
  EXPECT_EQ(seen.code, 5);

  qvScreens::install("Mall", [](const ScreenArgs&) -> engine::Node* { return quvora::qvLayer::create(); });
  // The factory does run, but its node is not of the requested type, so the caller gets null
  // instead of a wrongly typed pointer. The same name works below when asked for as a layer.
  EXPECT_EQ(qvScreens::create<quvora::qvScene>("Mall"), nullptr);  // a layer, not a scene
  EXPECT_NE(qvScreens::create<quvora::qvLayer>("Mall"), nullptr);
}

// Covers three ways to get null: a name that was never installed, one removed by installing a null
// factory, and a factory that itself returns null.
TEST_F(ScreensTest, MissingOrRemovedScreensGiveNull) {
  EXPECT_EQ(qvScreens::createNode("EntryScene"), nullptr);
  qvScreens::install("EntryScene", [](const ScreenArgs&) -> engine::Node* { return quvora::qvScene::create(); });
  qvScreens::install("EntryScene", nullptr);
  EXPECT_FALSE(qvScreens::has("EntryScene"));
  qvScreens::install("Broken", [](const ScreenArgs&) -> engine::Node* { return nullptr; });
  EXPECT_EQ(qvScreens::createNode("Broken"), nullptr);
}

}  // namespace

#include "framework/qvMenuHost.h"

namespace {

struct CountingHost : quvora::qvMenuHost {
  int on = 0, off = 0;
  void enableMenu() override { ++on; }
  void disEnableMenu() override { ++off; }
};

TEST(MenuHostTest, HostsAreFoundByTheirCodeAndOnlyTheOwnerUnregisters) {
  CountingHost menu, other;
  quvora::qvMenuHost::setForCode(2, &menu);
  ASSERT_EQ(quvora::qvMenuHost::forCode(2), &menu);
  EXPECT_EQ(quvora::qvMenuHost::forCode(3), nullptr);
  // The pointer has to match the registered one. Otherwise an old screen that is destroyed late
  // would remove its successor.
  quvora::qvMenuHost::unsetForCode(2, &other);  // a stale screen's destructor
  EXPECT_EQ(quvora::qvMenuHost::forCode(2), &menu);
  // The hosts are locals, so the entry has to go before they do.
  quvora::qvMenuHost::unsetForCode(2, &menu);
  EXPECT_EQ(quvora::qvMenuHost::forCode(2), nullptr);
}

TEST_F(ScreensTest, PictureListsGetTheArgumentsAndGoWithClear) {
  EXPECT_TRUE(qvScreens::pictures("GameScene").empty());  // no list: nothing to ask for
  qvScreens::installPictures("GameScene", [](const ScreenArgs& a) {
    return std::vector<std::string>{"v3/a.png", "level " + std::to_string(a.level)};
  });
  EXPECT_EQ(qvScreens::pictures("GameScene", {.level = 3}), (std::vector<std::string>{"v3/a.png", "level 3"}));
  EXPECT_FALSE(qvScreens::has("GameScene")) << "a list is no factory";
  qvScreens::clear();
  EXPECT_TRUE(qvScreens::pictures("GameScene").empty());
  qvScreens::installPictures("GameScene", [](const ScreenArgs&) { return std::vector<std::string>{"x"}; });
  qvScreens::installPictures("GameScene", nullptr);
  EXPECT_TRUE(qvScreens::pictures("GameScene").empty());
}

}  // namespace
