#include "battle/GameLogic.h"

#include "battle/BattleView.h"
#include "battle/GameRandom.h"
#include "battle/Gold.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "online/qvSingleGame.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

GameLogic::StepObserver stepObserver = nullptr;
void* stepObserverContext = nullptr;

// A missing image gives the placeholder texture, so the caller gets a batch it can ask for its
// texture and size.
engine::SpriteBatch* addBatch(engine::Node* parent, const char* image, unsigned capacity, int z) {
  engine::Texture* texture = quvora::loadViewImage(image);
  if (!texture) texture = engine::TextureCache::instance().placeholder();
  engine::SpriteBatch* batch = engine::SpriteBatch::createWithTexture(texture, capacity);
  parent->addChild(batch, z);
  return batch;
}

// Does nothing without a game or a registered battle view.
void setBattleTouch(bool on) {
  if (BattleView* view = game ? BattleView::current() : nullptr) view->battleLayer()->setTouchEnabled(on);
}

bool storyLevel(int level) { return game->gameMode == 0 && game->level == level; }

}  // namespace

GameLogic::Wave::Wave() { entries = RetainedArray<EnInfo>::create(); }

GameLogic::Wave::~Wave() { entries->removeAll(); }

// There is one observer for the process, so a second call replaces the first; null switches the
// notes off.
void GameLogic::setStepObserver(StepObserver observer, void* context) {
  stepObserver = observer;
  stepObserverContext = context;
}

void GameLogic::noteStep(const char* step) {
  if (stepObserver) stepObserver(step, stepObserverContext);
}

GameLogic::GameLogic() {
  init();
  trialTimer = 0;
  trialShown = false;
}

GameLogic::~GameLogic() {
  takeBackLessonGifts();
  // Let go in this order: the wave, the props, the map's entrances, the
  // monsters last.
  wave.reset();
  propArray->removeAll();
  propArray.reset();
  if (entryArray) {
    entryArray->removeAll();  // the map's own list
    entryArray.reset();
  }
  enemyArray->removeAll();
  enemyArray.reset();
}

void GameLogic::setEntryArray(RetainedArray<Entry>* entries) { entryArray = entries; }

bool GameLogic::init() {
  Global* global = Global::instance();
  // Every battle starts outside the tutorial, however the last one ended
  // (left, restarted, lost, the process ended): a step left over would take
  // this battle's touches or open its locks. The spawns set the steps.
  global->guideStep = -1;

  for (int i = 0; i < 4; ++i) {
    flameFrames[i] = 0;
    flameTimers[i] = 0;
  }
  for (int i = 0; i < 3; ++i) {
    plotCounts[i] = 2;
    plotKeptCounts[i] = 2;
    plotOrder[i] = i;
  }
  plotsLeft = 3;

  enemyArray = RetainedArray<Enemy>::create();
  propArray = RetainedArray<Prop>::create();

  game->weaponHintShown = false;
  game->weaponHintBlock = 3;
  game->waveNumber = 1;

  wave = engine::RefPtr<Wave>::adopt(new Wave());

  // Three plots side by side, the middle one half a tile right of the
  // target's bottom-left corner (the map stands kMapOffsetX right).
  engine::Vec2 centre;
  if (game->gameMap && game->gameMap->targetEntry) {
    const engine::Vec2 p = game->gameMap->positionForTileCoord(game->gameMap->targetEntry->tile);
    centre = engine::Vec2(p.x + quvora::kMapOffsetX + global->tileSize / 2, p.y);
  } else {
    engine::log("battle: no map target; the plots stand at the origin");
  }
  plotPoints[0] = centre - engine::Vec2(30, 0);
  plotPoints[1] = centre;
  plotPoints[2] = centre + engine::Vec2(30, 0);

  drawBarrier();
  drawVegetableAnimate();

  engine::SpriteFrame* badgeFrame = engine::SpriteFrameCache::instance().find("game_veNum_bg.png");
  const engine::Size badge = badgeFrame ? badgeFrame->getOriginalSize() : engine::Size();
  if (!badgeFrame) engine::log("battle: sprite frame game_veNum_bg.png missing; the plot badges are blank");
  plotBadgePoint = engine::Vec2(centre.x + (2 * global->tileSize - 3 * badge.width) / 2 - 50, centre.y - badge.height);
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* s = badgeFrame ? engine::Sprite::createWithSpriteFrame(badgeFrame) : engine::Sprite::create();
    s->setAnchorPoint(engine::Vec2(0, 0));
    s->setPosition(plotBadgePoint + engine::Vec2(40.0f * i, 0));
    addChild(s, 2, kTagPlotBadge + i);
  }

  drawVeFigure();

  propBatch = addBatch(this, "prop.png", 80, 1);
  if (!global->lowSpecDevice) {
    forceFireBatch = addBatch(this, "forcefire.png", 4, 2);
    forceFireSize = forceFireBatch->getTexture()->contentSize();
  }
  flameBatch = addBatch(this, "flame.png", 5, 2);
  flame2Batch = addBatch(this, "flame2.png", 5, 2);

  // Only the held weapon's swing sheet stays in memory.
  const int weaponId = Weapon::validId(game->weapon ? game->weapon->weaponId : 0);
  const int sheet = Weapon::sheetOf(weaponId);
  for (int other = 1; other <= 3; ++other)
    if (other != sheet) engine::TextureCache::instance().remove(quvora::viewImagePath(Weapon::sheetName(other)));
  weaponBatch = addBatch(this, Weapon::sheetName(sheet), 16, 2);

  drawLAndRFrame();
  drawTopFrame();
  drawMenuAndPause();
  drawProp();
  drawPropDigtal();

  engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor);
  dim->setAnchorPoint(engine::Vec2(0, 0));
  dim->setPosition(engine::Vec2(0, 0));
  addChild(dim, 2, kTagCountdownDim);

  setBattleTouch(false);
  startFrameUpdate();
  disEnableMenu();
  return true;
}

void GameLogic::onExit() {
  payDropsInFlight();
  engine::Node::onExit();
}

void GameLogic::payDropsInFlight() {
  std::vector<engine::RefPtr<Gold>> flying;
  for (const auto& child : getChildren())
    if (auto* drop = dynamic_cast<Gold*>(child.get()); drop && drop->isFlying()) flying.emplace_back(drop);
  if (flying.empty()) return;
  for (const engine::RefPtr<Gold>& drop : flying) drop->payNow();
  engine::SettingsStore::instance().flush();
}

// Emptying enemyArray lets the monsters go, and ~Enemy then takes a body still on the map off its
// parent.
void GameLogic::deleteArrayOfObject() {
  if (!enemyArray->empty()) enemyArray->removeAll();
  if (!wave->entries->empty()) wave->entries->removeAll();
}

void GameLogic::update(float dt) {
  if (countdownRunning) {
    updateCountdown(dt);
    return;
  }

  if (!isStopped) {
    fullPlotIdleTimer += dt;
    if (fullPlotIdleTimer >= 3.0f) {
      fullPlotIdleTimer = 0;
      drawVetableDifferent();
    }
    halfPlotIdleTimer += dt;
    if (halfPlotIdleTimer >= 3.0f) {
      halfPlotIdleTimer = 0;
      vegetableAnimate();
    }
  }

  if (waveState == 0) {
    startWave();
  } else if (waveState == 1) {
    loseBattle();
  }

  if (spawnEnabled && !isStopped) updateSpawning(dt);

  if (pathsDirty) {
    setEnemyPath();
    pathsDirty = false;
  }

  if (lightningRunning) drawWOfH(dt);

  if (!isStopped) {
    rageGauge += dt;
    guideRageStep();
  }
  if (rageGauge > rageMax) rageGauge = rageMax;
  drawForceSys();
  drawFireSys(dt);

  updateFallingSpells(dt);

  drawPropDigtal();
  drawTopFrameInfo();

  if (!isStopped) {
    enemyMove(dt);
    drawVeFigure();
    deleteVegetable();
    drawVeIcon();
    removeEnemy();
    removeProp();
    isEndGame();
    hailEffect(dt);
    weaponAnimate(dt);
    drawEnemyBlood(dt);
    weaponEffect(dt);
    showTalk(dt);
  }

  // The level-1 trial runs only while the battle is live: after a win it
  // would open its box over the result and hand over an unowned weapon.
  if (storyLevel(1) && game->waveNumber == 6 && !isStopped && game->battleStatus == 0) tryWeapon(dt);
}

// Runs one step a second. From step 0 and a timer of 0, cells 0 to 2 of the picture sheet appear
// after 1, 2 and 3 seconds with the tick, cell 3 after 4 seconds with the start tone, and after 5
// seconds step 4 takes the picture away and starts the battle.
void GameLogic::updateCountdown(float dt) {
  // A pause that covers the countdown holds it, so that its end cannot switch
  // the battle's input on beneath the pause dialog.
  if (isStopped) return;
  countdownTimer += dt;
  if (countdownTimer < 1.0f) return;

  if (countdownStep <= 2)
    engine::AudioEngine::instance().playEffect("tone/di.mp3");
  else if (countdownStep == 3)
    engine::AudioEngine::instance().playEffect("tone/di_start.mp3");
  // The old picture goes first, because the next one is added under the same tag.
  removeChildWithTag(kTagCountdown);

  if (countdownStep < 4) {
    engine::Sprite* picture =
        spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("startGame.png"), 2, 2, countdownStep));
    const engine::Size win = engine::Director::instance().winSize();
    picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    picture->setPosition(engine::Vec2(win.width / 2, (win.height - Global::instance()->topBarHeight) / 2));
    addChild(picture, 6, kTagCountdown);
    if (countdownStep == 3) {
      engine::Texture* light = quvora::loadViewImage("startGameLight.png");
      if (light) {
        engine::Sprite* glow = engine::Sprite::createWithTexture(light);
        glow->setPosition(engine::Vec2(picture->getContentSize().width / 2, picture->getContentSize().height / 2));
        picture->addChild(glow, -1);
      }
    }
    // Subtracting the second instead of clearing the timer keeps the overshoot, so late frames do
    // not stretch the countdown.
    countdownTimer -= 1.0f;
    countdownStep += 1;
    return;
  }
  finishCountdown();
}

void GameLogic::finishCountdown() {
  if (game->gameMode == 0) quvora::qvSingleGame::sendGSPGameProgress(5, game->level, 0);

  engine::Texture* gauge = quvora::loadViewImage("game_force.png");
  rageBar = gauge ? engine::Sprite::createWithTexture(gauge) : engine::Sprite::create();
  rageBarSize = rageBar->getContentSize();
  rageBar->setAnchorPoint(engine::Vec2(0, 0));
  rageBar->setPosition(engine::Vec2(11, 418));
  addChild(rageBar, 0);

  removeChildWithTag(kTagCountdownDim);
  countdownRunning = false;
  // Under the pause dialog (the game went to the background during the
  // countdown) the input waits for the dialog's resume.
  applyCovers();

  if (game->level == 1 && game->unlockProp[0]) {
    game->unlockProp[0] = false;
    FileUtil::saveOneUnlockProp(0, false);
    if (BattleView* view = BattleView::current()) {
      if (TipLayerProp* tip = TipLayerProp::create()) view->battleLayer()->addChild(tip, 1);
    }
    pauseNode();
    stopBattle();
  }
}

void GameLogic::startWave() {
  monsterTalkInterval = static_cast<float>(4 + gameRandom() % 8);
  monsterTalkTimer = 0;
  monsterTalkMax = static_cast<int>(2 + gameRandom() % 3);
  monsterTalkCount = 0;
  vegetableTalkInterval = static_cast<float>(6 + gameRandom() % 12);
  vegetableTalkTimer = 0;
  vegetableTalkMax = static_cast<int>(1 + gameRandom() % 2);
  vegetableTalkCount = 0;

  waveState = 10;
  spawnDueIndex = 0;
  if (!(storyLevel(1) || storyLevel(2))) decide_ve();

  if (game->gameMode == 0) {
    guideRoadblockStep();  // the tutorial's table says whether a lesson comes now
    if (game->level == 1 && game->waveNumber == 3) showWaveDemonstration();
    initStoryMonster();
  } else {
    initLessMonster();
  }
}

void GameLogic::loseBattle() {
  payDropsInFlight();  // before the gold is saved below
  waveState = 10;      // the loss overlay comes once
  spawnDueIndex = 0;
  waveSpawned = 0;
  spawnEnabled = false;
  isStopped = true;
  disEnableMenu();
  engine::SettingsStore& store = engine::SettingsStore::instance();
  store.setInt("gold", game->gold);
  store.flush();
  setBattleTouch(false);
  game->battleStatus = 2;
  if (BattleView* view = BattleView::current()) view->switchScene();
}

void GameLogic::updateSpawning(float dt) {
  spawnTimer += dt;  // keeps the previous wave's remainder
  const std::size_t count = wave->entries->count();
  for (std::size_t i = static_cast<std::size_t>(spawnDueIndex); i < count; ++i) {
    const float interval = wave->entries->at(i)->interval;
    if (interval <= spawnTimer) {
      spawnDueIndex += 1;
      // Taking off the interval rather than clearing the timer keeps the spawn times from
      // slipping. If an entry with interval 2 is due when the timer stands at 2.02, the remaining
      // 0.02 counts towards the next one.
      spawnTimer -= interval;
      randCreateEntry(1.0f);
      break;  // one monster a frame at most
    }
  }
}

void GameLogic::updateFallingSpells(float dt) {
  const float fallTime = Global::instance()->lowSpecDevice ? 1.0f : 2.0f;
  // Rain of fire, then hail; both run on the one spellElapsed, so it gains
  // twice a frame while both fall, and the first to end restarts it.
  struct Spell {
    // References, so the loop below changes the members of GameLogic themselves and not copies.
    bool& running;
    float& frameTimer;
    void (GameLogic::*launch)(char*);
  } spells[] = {{rainRunning, rainFrameTimer, &GameLogic::rainOfFireAnimate},
                {hailRunning, hailFrameTimer, &GameLogic::hailAnimate}};
  for (Spell& spell : spells) {
    if (!spell.running) continue;
    spell.frameTimer += dt;
    spellElapsed += dt;
    // With a fall time of 2 seconds a single spell lasts 2 seconds. Two started together reach it
    // after about 1 second; the first then ends, and the other runs on from zero.
    if (spellElapsed >= fallTime) {
      spell.running = false;
      spell.frameTimer = 0;
      spellElapsed = 0;
    } else if (spell.frameTimer >= 0.06f) {
      // Launches come every 0.06 seconds on average and at most once a frame; the remainder is
      // kept, so a frame of 0.05 seconds launches nothing, and the next one launches and leaves
      // 0.04.
      spell.frameTimer -= 0.06f;
      (this->*spell.launch)(nullptr);
    }
  }
}

}  // namespace quvora
