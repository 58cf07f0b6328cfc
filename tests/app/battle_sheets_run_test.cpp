// The monster and boss sheets are ready before the first battle's first
// frame: through the real application (main menu, the loading screen, level
// 1 played with its lessons answered), the frames in which the first monster
// and the boss walk in decode no sheet (the boss's frame decodes nothing at
// all), and the sheets the battle starts with are the ones they are drawn
// from.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/RetainedArray.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "frontend/LoadScene.h"
#include "state/Global.h"
#include "tests/app/app_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::game;
using quvora::GameLogic;
using quvora::GameScene;
using quvora::Global;
using quvora::LoadScene;
using quvora::SigninLayer;
using quvora::SigninScene;

namespace {

class BattleSheetsRunTest : public qvtest::AppRunFixture {};

std::set<std::string> cachedKeys() {
  const std::vector<std::string> keys = engine::TextureCache::instance().keys();
  return {keys.begin(), keys.end()};
}

TEST_F(BattleSheetsRunTest, FirstMonsterAndBossOfLevelOneDecodeNoSheet) {
  launchToMainMenu();
  ASSERT_NE(current<EntryScene>(), nullptr) << currentName();
  GameLogic* logic = nullptr;
  openFirstStoryBattle(logic);
  if (HasFatalFailure()) return;

  engine::TextureCache& cache = engine::TextureCache::instance();
  const std::string sheets[] = {quvora::viewImagePath("master.png"), quvora::viewImagePath("boss.png")};
  engine::Texture* atStart[2] = {};
  for (int i = 0; i < 2; ++i) {
    atStart[i] = cache.find(sheets[i]);
    EXPECT_NE(atStart[i], nullptr) << sheets[i] << " is there before the battle's first frame";
  }

  battlesim::AutoPlayer player(*fx);
  bool monsterSeen = false, bossSeen = false;
  for (int frame = 0; frame < 60 * 60 * 8 && !bossSeen && game->battleStatus == 0; ++frame) {
    player.answerLesson();
    player.answerBoxes(30);
    if (frame % 20 == 0) player.strikeFirstMonster();
    const std::set<std::string> before = cachedKeys();
    const std::size_t decodesBefore = cache.decodeCount();
    fx->step(1, kFrame);
    bool monster = false, boss = false;
    for (std::size_t i = 0; logic->enemyArray && i < logic->enemyArray->count(); ++i) {
      monster = true;
      boss = boss || logic->enemyArray->at(i)->isBoss;
    }
    const bool firstMonster = monster && !monsterSeen, firstBoss = boss && !bossSeen;
    monsterSeen = monsterSeen || monster;
    bossSeen = bossSeen || boss;
    if (!firstMonster && !firstBoss) continue;
    const char* what = firstBoss ? "the boss's frame" : "the first monster's frame";
    for (const std::string& key : cachedKeys())
      if (!before.count(key) && (key == sheets[0] || key == sheets[1])) ADD_FAILURE() << what << " decoded " << key;
    // The first monster also starts level 1's first lesson, whose pictures
    // come with it; the boss comes alone.
    if (firstBoss) {
      EXPECT_EQ(cache.decodeCount(), decodesBefore) << what;
    }
  }
  EXPECT_TRUE(monsterSeen);
  ASSERT_TRUE(bossSeen) << "the boss walks in";
  for (int i = 0; i < 2; ++i) EXPECT_EQ(cache.find(sheets[i]), atStart[i]) << sheets[i] << " is never loaded again";
}

// Every screen on a new player's way into the first battle finds its
// pictures decoded ahead on the loader's thread: no frame from the logo's
// hand-over to the sign-in, through the main menu, the loading screen, the
// battle's start and its prop-unlock box, to level 1's lessons (the strike,
// the rage gauge, the roadblock with its spotlight and the hail), decodes a
// picture on the render thread, and no battle frame up to there uploads
// one. The loader finishes what it was given before
// each frame, as in the scripted runs.
class FirstBattlePathDecodeTest : public qvtest::AppRunFixture {
 protected:
  // One frame; a picture decoded inside it is a failure naming the frame,
  // the screen and the picture.
  void frame() {
    engine::TextureCache& cache = engine::TextureCache::instance();
    cache.waitForLoader();
    const std::set<std::string> before = cachedKeys();
    const std::size_t decodes = cache.decodeCount();
    const uint64_t uploads = renderer ? renderer->stats().uploads : 0;
    const bool inBattle = current<GameScene>() != nullptr;
    fx->step(1, kFrame);
    ++frames;
    // From its first frame through its lessons, the battle finds every
    // picture on the device already, put there while the loading screen
    // showed.
    if (renderer && current<GameScene>()) {
      EXPECT_EQ(renderer->stats().uploads, uploads)
          << "frame " << frames << (inBattle ? "" : ", the battle's first,") << " at lesson step "
          << Global::instance()->guideStep << " uploaded pictures";
    }
    if (cache.decodeCount() == decodes) return;
    std::string names;
    for (const std::string& key : cachedKeys())
      if (!before.count(key)) names += " " + key;
    ADD_FAILURE() << "frame " << frames << " on " << currentName() << " decoded " << cache.decodeCount() - decodes
                  << " picture(s):" << names;
  }
  template <class T>
  bool framesUntil(int most) {
    for (int i = 0; i < most && !current<T>(); ++i) frame();
    return current<T>() != nullptr;
  }
  void tapAndRun(const engine::Node* node, int then) {
    ASSERT_NE(node, nullptr);
    fx->tap(centreOf(node));
    for (int i = 0; i < then; ++i) frame();
  }

  int frames = 0;
};

TEST_F(FirstBattlePathDecodeTest, NoFrameFromTheSigninToTheLessonsOfLevelOneDecodesAPicture) {
  ASSERT_TRUE(framesUntil<SigninScene>(10)) << currentName();
  for (int i = 0; i < 30; ++i) frame();
  std::vector<SigninLayer*> pages = qvtest::all<SigninLayer>(game->currentScene);
  ASSERT_EQ(pages.size(), 1u);
  tapAndRun(pages[0]->childWithTag(SigninLayer::kTagMenu)->childWithTag(SigninLayer::kTagClaim), 30);
  ASSERT_TRUE(framesUntil<EntryScene>(400)) << currentName();
  for (int i = 0; i < 30; ++i) frame();
  tapAndRun(mainMenuItem(EntryLayer::kTagStory), 2);
  ASSERT_NE(current<LoadScene>(), nullptr) << currentName();
  ASSERT_TRUE(framesUntil<GameScene>(900)) << currentName();
  ASSERT_EQ(game->level, 1);

  // Level 1 played with its lessons answered as they come, until the last
  // one (the hail) has been answered.
  battlesim::AutoPlayer player(*fx);
  std::set<int> steps;
  for (int i = 0; i < 60 * 60 * 4 && game->battleStatus == 0 && !steps.count(91); ++i) {
    player.answerLesson();
    player.answerBoxes(30);
    if (i % 20 == 0) player.strikeFirstMonster();
    frame();
    steps.insert(Global::instance()->guideStep);
  }
  for (int step : {0, 2, 8, 9, 90, 91}) EXPECT_TRUE(steps.count(step)) << "lesson step " << step << " showed";
}

}  // namespace
