// A fresh director with a running root scene and a stage for each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/platform/host_bridge.h"
#include "framework/qvDevice.h"
#include "framework/qvLayer.h"
#include "framework/qvPlatform.h"
#include "framework/qvStage.h"

namespace fw_test {

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    engine::HostBridge::setCurrent(&host);
    quvora::setPlatformBridge(nullptr);
    stage = new quvora::qvStage();
    stage->open();
    step();
  }
  void TearDown() override {
    quvora::qvStage::destroy();
    engine::Director::reset();
    engine::HostBridge::setCurrent(nullptr);
    quvora::qvDevice::purgeDevice();
    quvora::resetChannel();
  }
  static engine::Director& director() { return engine::Director::instance(); }
  engine::Scene* root() const { return director().runningScene(); }
  void step(int n = 1, float dt = 0) {
    for (int i = 0; i < n; ++i) director().stepFrame(dt);
  }
  // A touch at design point (x, y); the view's y axis points down.
  void tap(float x, float y, int id = 1) {
    director().touchDispatcher().touchBegan(id, engine::Vec2(x, 480 - y));
    director().touchDispatcher().touchEnded(id, engine::Vec2(x, 480 - y));
  }

  engine::HostBridge host;
  quvora::qvStage* stage = nullptr;
};

}  // namespace fw_test
