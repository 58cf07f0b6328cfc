// The renderer lost and initialised again, as the host does it (the device
// reset, then the renderer initialisation that reloads every texture),
// through the real application: the main menu and the first battle show
// the same frame after it as before, although the pictures drawn hold no
// pixels of their own but the renderer's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/entry.h"
#include "engine/assets/texture_cache.h"
#include "tests/app/app_run_fixture.h"

using quvora::EntryScene;
using quvora::game;
using quvora::GameLogic;

namespace {

class RendererResetRunTest : public qvtest::AppRunFixture {
 protected:
  // One frame with the clock held, as the screen shows it.
  std::vector<uint8_t> still() {
    fx->director().stepFrame(0);
    int w = 0, h = 0;
    return renderer->readPixels(&w, &h);
  }

  void expectSameAfterAReset(const char* where) {
    SCOPED_TRACE(where);
    engine::Director& d = fx->director();
    d.pause();
    const std::vector<uint8_t> before = still();
    ASSERT_EQ(still(), before) << "the held frame is not still; nothing to compare";
    std::size_t released = 0;
    for (const std::string& key : engine::TextureCache::instance().keys())
      released += engine::TextureCache::instance().find(key)->isReleased() ? 1 : 0;
    EXPECT_GT(released, 3u) << "the pictures on screen still hold their pixels beside the renderer's";

    renderer->deviceReset();
    quvora::app::onRendererInit(800, 480);
    const std::vector<uint8_t> after = still();
    ASSERT_EQ(after.size(), before.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < after.size(); i += 4)
      if (after[i] != before[i] || after[i + 1] != before[i + 1] || after[i + 2] != before[i + 2]) ++differ;
    EXPECT_EQ(differ, 0u) << "pixels changed by the reset";
    shot(std::string("after-reset-") + where);
    d.resume();
  }
};

TEST_F(RendererResetRunTest, MainMenuAndFirstBattleShowTheSameFrameAfterTheRendererIsReset) {
  if (!renderer) GTEST_SKIP() << "no software renderer";
  launchToMainMenu();
  ASSERT_NE(current<EntryScene>(), nullptr) << currentName();
  expectSameAfterAReset("main-menu");

  GameLogic* logic = nullptr;
  openFirstStoryBattle(logic);
  if (HasFatalFailure()) return;
  fx->step(120, kFrame);
  expectSameAfterAReset("first-battle");
  // The battle goes on drawing from what came back.
  fx->step(60, kFrame);
  EXPECT_EQ(game->battleStatus, 0);
}

}  // namespace
