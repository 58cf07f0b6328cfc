// The monster and boss sheets are ready before the first battle's first
// frame: through the real application (main menu, the loading screen, level
// 1 played with its lessons answered), the frames in which the first monster
// and the boss walk in decode no sheet (the boss's frame decodes nothing at
// all), and the sheets the battle starts with are the ones they are drawn
// from.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/RetainedArray.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "frontend/LoadScene.h"
#include "tests/app/app_run_fixture.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::EntryScene;
using quvora::game;
using quvora::GameLogic;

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

}  // namespace
