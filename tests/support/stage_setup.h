// The start the screen and battle tests share: files read from the generated
// resource tree, the 800x480 view its "v3" images are made for, and the Game
// stage. Call these after the headless engine is up: it sets a resource
// folder of its own.
#pragma once

#include <memory>
#include <string>

#include "engine/platform/file_utils.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/Singleton.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "tests/support/scene_queries.h"

namespace qvtest {

// Files read from `tree` (the engine's own folder stays when it is "") and
// the tests' view: 800x480, landscape.
inline void useTree(const std::string& tree) {
  if (!tree.empty()) engine::FileUtils::instance().setResourceRoot(tree);
  quvora::qvDevice::getDevice()->setViewSizeType(3, 0);
}

// useTree(tree), then a fresh Global and a new Game record over it, held by
// the returned reference.
inline engine::RefPtr<quvora::Game> newStage(const std::string& tree) {
  useTree(tree);
  quvora::Singleton<quvora::Global>::destroyInstance();
  quvora::Global::instance();
  return engine::RefPtr<quvora::Game>::adopt(new quvora::Game());
}

// The headless engine of a battle test, reading from the generated resource
// tree (its folder goes into `tree`), with the tests' view and a new Game
// record the stage owns (qvStage::destroy() ends it). Null, with nothing
// made, when the tree with `probe` in it is not there.
inline std::unique_ptr<engine::testing::HeadlessFixture> engineOnTree(const std::string& probe, std::string& tree) {
  tree = resourceTree(probe);
  if (tree.empty()) return nullptr;
  auto fx = std::make_unique<engine::testing::HeadlessFixture>();
  useTree(tree);
  new quvora::Game();
  return fx;
}

}  // namespace qvtest
