// A headless engine with empty asset caches (the headless fixture empties
// them as it starts and ends) and a resource root to write fixture files
// into.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/animation.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"

namespace assets_test {

class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fx = std::make_unique<engine::testing::HeadlessFixture>();
    fx->runScene();
  }
  void TearDown() override { fx.reset(); }
  std::string res(const std::string& name) const { return fx->resourceRoot() + name; }
  // A w×h PNG of one colour under the resource root.
  void png(const std::string& name, int w, int h, engine::Rgba c) {
    ASSERT_TRUE(engine::formats::writePng(res(name), engine::formats::Image(w, h, c)));
  }
  engine::TextureCache& textures() { return engine::TextureCache::instance(); }
  engine::Scene* scene() { return fx->scene(); }

  std::unique_ptr<engine::testing::HeadlessFixture> fx;
};

}  // namespace assets_test
