// Test entry: every test binary runs headless, whatever the environment says,
// and after each test the autorelease pool is drained as a frame would, so
// objects a test made and never put on stage are released.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/ref.h"

namespace {
class DrainPool : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { engine::AutoreleasePool::current().drain(); }
};
}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new DrainPool());
  return RUN_ALL_TESTS();
}
