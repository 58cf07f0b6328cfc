// The facade's debug display: three labels with the ids, stacked upward.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/testing/headless_fixture.h"
#include "engine/text/truetype_label.h"
#include "online/OnlineSettings.h"
#include "online/qvSingleGame.h"

namespace {

using quvora::qvSingleGame;

class DebugNode : public ::testing::Test {
 protected:
  void SetUp() override {
    quvora::OnlineDeviceInfo device;
    device.channel = 2014;
    quvora::setOnlineDeviceProvider([device] { return device; });
    qvSingleGame::init(1001, 1);
  }
  void TearDown() override {
    qvSingleGame::reset();
    quvora::setOnlineDeviceProvider(nullptr);
  }
  engine::testing::HeadlessFixture fx;
};

TEST_F(DebugNode, ShowsTheIdsInAColumnBuiltUpward) {
  qvSingleGame::applyLogin(1234567890123LL, {});
  engine::Node* node = qvSingleGame::debugNode();
  ASSERT_NE(node, nullptr);
  const std::vector<std::string> want = {"serviceId: 1001", "userId: 1234567890123", "channelId: 2014"};
  ASSERT_EQ(node->getChildrenCount(), want.size());
  float y = 0;
  float widest = 0;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(want[i]);
    auto* label = dynamic_cast<engine::TrueTypeLabel*>(node->getChildren()[i].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), want[i]);
    EXPECT_EQ(label->getFontSize(), 18.f);
    EXPECT_EQ(label->getFontPath(), engine::text::resolveFontPath(""));
    EXPECT_EQ(label->getColor(), engine::Rgb::white());
    EXPECT_GT(label->getContentSize().height, 0.f);
    // Centred column, the first line at the bottom, 4 points between lines.
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0));
    EXPECT_EQ(label->getPosition().y, y);
    y += label->getContentSize().height + 4;
    widest = std::max(widest, label->getContentSize().width);
  }
  EXPECT_EQ(node->getContentSize(), engine::Size(widest, y - 4));
}

}  // namespace
