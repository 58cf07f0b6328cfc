// The online services wired into the game: settings in the settings store,
// device strings from qvDevice, the shutdown purge, and the logo screen's
// hand-over run against the loopback service.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/OnlineWiring.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvDevice.h"
#include "online/GSConnection.h"
#include "online/GSProtocol.h"
#include "online/HttpClient.h"
#include "online/OnlineSettings.h"
#include "online/qsgMessages.h"
#include "online/qvSingleGame.h"
#include "tests/online/loopback_service.h"

namespace {

using engine::SettingsStore;
using quvora::qvDevice;
using quvora::qvSingleGame;

// Runs the online services on a headless engine. SetUp fixes the channel and view size type that
// the tests later expect back, then installs the wiring. Tests write settings through the store
// and step frames until replies have been handled. The connection, HTTP client, facade, registry
// and device are shared by the whole process, so TearDown drops them all, or one test's state
// would reach the next.
class OnlineWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    quvora::setChannel(2014);
    qvDevice::getDevice()->setViewSizeType(3, 1);
    quvora::app::installOnlineWiring();
  }
  void TearDown() override {
    quvora::GSConnection::purgeSharedInstance();
    quvora::HttpClient::destroyInstance();
    qvSingleGame::reset();
    quvora::GSPBody::clearRegistry();
    quvora::app::removeOnlineWiring();
    qvDevice::purgeDevice();
    quvora::resetChannel();
  }
  static SettingsStore& store() { return SettingsStore::instance(); }
  // Steps frames until the condition holds (bounded: a safety net, not a
  // timing check).
  bool pumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      // Giving up returns false, so a caller's ASSERT_TRUE fails instead of the test hanging.
      if (std::chrono::steady_clock::now() > end) return false;
      fx.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool settle() {
    return pumpUntil([] {
      // Having no connection counts as settled; asking that first keeps sharedInstance() from
      // being called when there is none.
      return !quvora::GSConnection::hasInstance() || !quvora::GSConnection::sharedInstance()->isConnectting();
    });
  }

  engine::testing::HeadlessFixture fx;
};

TEST_F(OnlineWiring, SettingsLiveInTheSettingsStoreUnflushed) {
  quvora::OnlineSettings& s = quvora::onlineSettings();
  EXPECT_EQ(s.getText(quvora::onlinekeys::kEndpoint, "none"), "none");
  EXPECT_EQ(quvora::onlineEndpoint(), "");  // offline by default
  // Written through the store and read back through the online settings: both must be views of the
  // same values.
  ASSERT_TRUE(store().setString(quvora::onlinekeys::kEndpoint, "127.0.0.1:9"));
  EXPECT_EQ(quvora::onlineEndpoint(), "127.0.0.1:9");
  EXPECT_TRUE(s.hasKey(quvora::onlinekeys::kEndpoint));

  s.setInt("QVSG_GAMEPROCESS_2", 6);
  EXPECT_EQ(store().getInt("QVSG_GAMEPROCESS_2", 0), 6);
  EXPECT_EQ(s.getInt("QVSG_GAMEPROCESS_2", 0), 6);
  EXPECT_EQ(s.getInt("QVSG_GAMEPROCESS_3", -1), -1);
  // Not flushed: a reopened store does not have it.
  SettingsStore::reset();
  // The reference s was taken before the reset, so it has to answer from the reopened store.
  EXPECT_FALSE(s.hasKey("QVSG_GAMEPROCESS_2"));
}

TEST_F(OnlineWiring, DeviceStringsComeFromTheFramework) {
  const quvora::OnlineDeviceInfo info = quvora::onlineDeviceInfo();
  EXPECT_EQ(info.channel, 2014);
  EXPECT_EQ(info.viewSizeType, 3);
  EXPECT_EQ(info.phoneNumber, qvDevice::getPhonenumber());
  EXPECT_EQ(info.deviceId, qvDevice::getIMEI());
  EXPECT_EQ(info.userAgent, qvDevice::getDevice()->getUseragent());
  EXPECT_EQ(info.teleOperator, qvDevice::getTeleOperator());
}

TEST_F(OnlineWiring, FrameworkShutdownPurgesTheFacade) {
  qvSingleGame::init(1001, 1);
  // Without this check, the null after quvoraEnd() would prove nothing.
  ASSERT_NE(qvSingleGame::getConfig(), nullptr);
  quvora::quvoraEnd();
  EXPECT_EQ(qvSingleGame::getConfig(), nullptr);
}

TEST_F(OnlineWiring, OfflineLoginSendsNothing) {
  qvtest::LoopbackService service;  // running, but not configured
  quvora::app::startOnlineLogin();
  EXPECT_EQ(qvSingleGame::getServiceId(), 1001);
  EXPECT_EQ(qvSingleGame::getServiceVersion(), 1);
  // Ten frames give a wrongly queued request time to go out before the count is read.
  fx.step(10);
  EXPECT_EQ(service.count(), 0u);
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
}

TEST_F(OnlineWiring, LoginHandOverReachesTheServiceAndConfirmationsLandInTheStore) {
  qvtest::LoopbackService service;
  // The endpoint must be in place before the login starts, since an empty one means offline.
  store().setString(quvora::onlinekeys::kEndpoint, service.endpoint());
  store().setInt(quvora::onlinekeys::kConnectTimeout, 1);
  store().setInt(quvora::onlinekeys::kTotalTimeout, 2);
  quvora::app::startOnlineLogin();
  ASSERT_TRUE(pumpUntil([] { return qvSingleGame::getUserId() == 42; }));
  ASSERT_TRUE(service.waitFor(2));  // the login and the device information
  // Waiting for the connection to go idle means a stray third request would show up in the size
  // check below.
  ASSERT_TRUE(settle());
  const auto got = service.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].target, "/gsi?1001-1002-0");
  // The 3 and 2014 are the view size type and channel set in SetUp.
  EXPECT_EQ(got[0].fields, (std::vector<std::string>{"1001", "2001", "3", "2014", qvDevice::getPhonenumber(),
                                                     qvDevice::getIMEI(), qvDevice::getDevice()->getUseragent()}));
  // The target's last part was 0 in the login and is now 42, the user id that login brought back.
  EXPECT_EQ(got[1].target, "/gsi?1001-1004-42");

  qvSingleGame::sendGSPGameProgress(2, 7, 0);
  // The progress value 7 shows up under level 2's key while frames are being stepped, so it is
  // polled for.
  ASSERT_TRUE(pumpUntil([] { return store().getInt(quvora::gameProgressKey(2), 0) == 7; }));
  ASSERT_TRUE(settle());
  // Counted once idle, so a repeated send would make this 2.
  EXPECT_EQ(service.countOf(1100), 1u);
}

}  // namespace
