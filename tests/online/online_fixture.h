// Shared set-up of the online tests: a fresh facade, in-memory settings, the
// desktop device strings of the reference frames, a loopback service as the
// endpoint, and frame stepping on the director's scheduler.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/director/director.h"
#include "online/GSConnection.h"
#include "online/GSProtocol.h"
#include "online/HttpClient.h"
#include "online/OnlineSettings.h"
#include "online/SocketClient.h"
#include "online/qvSingleGame.h"
#include "tests/online/loopback_service.h"

namespace qvtest {

inline quvora::OnlineDeviceInfo referenceDevice() {
  quvora::OnlineDeviceInfo d;
  d.viewSizeType = 3;
  d.channel = 2014;
  d.phoneNumber = "13";
  d.deviceId = "xx";
  d.userAgent = "ua";
  return d;
}

class OnlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    quvora::resetOnlineSettings();
    quvora::setOnlineSettings(&settings);
    quvora::setOnlineDeviceProvider([this] { return device; });
    quvora::setProxyAddress("");
    service = std::make_unique<LoopbackService>();
    settings.setText(quvora::onlinekeys::kEndpoint, service->endpoint());
    settings.setInt(quvora::onlinekeys::kConnectTimeout, 1);
    settings.setInt(quvora::onlinekeys::kTotalTimeout, 2);
    quvora::qvSingleGame::init(1001, 1);
  }

  void TearDown() override {
    quvora::GSConnection::purgeSharedInstance();
    quvora::HttpClient::destroyInstance();
    quvora::qvSocketClient::destroyInstance();
    quvora::qvSingleGame::reset();
    quvora::GSPBody::clearRegistry();
    quvora::resetOnlineSettings();
    quvora::setProxyAddress("");
    service.reset();
    engine::Director::reset();
  }

  static engine::Scheduler& scheduler() { return engine::Director::instance().scheduler(); }
  static void frame() { scheduler().tick(1.f / 60.f); }

  // Steps frames until the condition holds (bounded: a safety net, not a
  // timing check).
  static bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Steps until nothing is in flight on the connection.
  static bool settle() {
    return pumpUntil([] {
      return !quvora::GSConnection::hasInstance() || !quvora::GSConnection::sharedInstance()->isConnectting();
    });
  }

  quvora::MemoryOnlineSettings settings;
  quvora::OnlineDeviceInfo device = referenceDevice();
  std::unique_ptr<LoopbackService> service;
};

}  // namespace qvtest
