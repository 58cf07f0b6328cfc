// A fresh director with a running scene for each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/scene/scene.h"

namespace kernel_test {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Director::reset();
    scene = engine::Scene::create();
    director().runWithScene(scene);
    director().stepFrame(0);  // the scene enters the stage
  }
  void TearDown() override {
    scene = nullptr;
    engine::Director::reset();
  }
  static engine::Director& director() { return engine::Director::instance(); }
  // n frames of dt each.
  void step(int n, float dt) {
    for (int i = 0; i < n; ++i) director().stepFrame(dt);
  }

  engine::Scene* scene = nullptr;
};

// Counts live instances, to see objects die.
struct Probe : engine::Node {
  static inline int alive = 0;
  Probe() { ++alive; }
  ~Probe() override { --alive; }
};

}  // namespace kernel_test
