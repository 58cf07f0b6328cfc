#include "battle_scene/GameSOfFScene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/effects/particle_system.h"
#include "engine/input/touch.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvTexts.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Records.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

using engine::Vec2;

const int GameSOfFScene::propTipLevelTable[quvora::kPropKindCount] = {0, 1, 1, 1, 1, 1, 1, 1};

namespace {

constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kStrip = "digtal.png";
constexpr int kStripCells = 13;
constexpr int kSlashCell = 12;
constexpr int kLastLevel = quvora::kStoryLevels;
constexpr int kScoreRecords = quvora::kChartRows;
constexpr int kWeaponTips = 10;
constexpr float kRevealSeconds = 0.8f;
constexpr int kTagBattleDim = 6666;
const engine::Rgb kPressedTint{160, 160, 160};

const char* const kWinImages[] = {"startGameLight.png", "game_success.png",  "game_starNum.png",
                                  "game_star.png",      "game_starback.png", "particleTexture.png"};
const char* const kLossImages[] = {"failtalk.png",   "game_fail.png",  "game_faildescribe.png", "game_hand.png",
                                   "game_hand2.png", "handEffect.png", "game_hand2_light.png",  "game_frame_point.png"};

float winHeight() { return Global::instance()->winSize.height; }

engine::Size sizeOf(engine::Texture* t) { return t ? t->contentSize() : engine::Size(); }

engine::Sprite* addImage(engine::Node* parent, const char* name, Vec2 anchor, Vec2 pos, int z, int tag = -1) {
  return quvora::place(parent, createViewImageSprite(name), anchor, pos, z, tag);
}

engine::Sprite* addFrame(engine::Node* parent, const char* frame, Vec2 anchor, Vec2 pos, int z) {
  return quvora::place(parent, spriteOrPlaceholder(createFrameCellSprite(frame, 1, 1, 0)), anchor, pos, z);
}

// Cell `index` of the digit strip, anchor (0, 0), at pos; nothing (logged)
// outside the strip.
void addStripCell(engine::Node* parent, int index, Vec2 pos) {
  engine::Texture* strip = quvora::loadViewImage(kStrip);
  engine::Rect r;
  if (!gridCellRect(strip, kStripCells, 1, index, r)) {
    engine::log("result overlay: no digit %d to show", index);
    return;
  }
  Global::showSprite(parent, strip, pos, r);
}

// A button of the "game_btn.png" frame rows, 117 x 40.
engine::MenuItem* frameButton(GameSOfFScene* target, int tag, int row) {
  // Without the frame the button still works, drawn as a placeholder.
  engine::Sprite* normal = spriteOrPlaceholder(createFrameCellSprite("game_btn.png", 1, 3, row));
  engine::Sprite* pressed = spriteOrPlaceholder(createFrameCellSprite("game_btn.png", 1, 3, row));
  pressed->setColor(kPressedTint);
  const engine::Size size(117, 40);
  normal->setContentSize(size);
  pressed->setContentSize(size);
  engine::TwoImageMenuItem* item =
      engine::TwoImageMenuItem::create(normal, pressed, target, &GameSOfFScene::menuCallback);
  item->setTag(tag);
  item->setContentSize(size);
  item->setAnchorPoint(Vec2(0.5f, 0.5f));
  return item;
}

bool seasonPickerDue(int level) {
  if (!quvora::endsSeason(level)) return false;
  const std::string key = quvora::utilStringFormat(2048, 1, "seaon_pass_%d", quvora::seasonOf(level));
  return !engine::SettingsStore::instance().getBool(key, false);
}

void markScoresFinished() {
  Global* global = Global::instance();
  if (!global->scoreInfos) return;
  for (int i = 0; i < kScoreRecords; ++i) global->scoreInfos[i].finished = 1;
}

GameLogic* battleLogic() { return game && game->gameLayer ? game->gameLayer->gameLogic : nullptr; }

// The battle scene leaves for `next`: its children go with cleanup first
// (the battle layer, and this overlay with it, stay alive to the end of the
// menu callback), then the stage swaps the screens in place.
void leaveBattle(engine::RefPtr<GameScene> scene, int keepTextures, quvora::qvScene* next) {
  if (scene) {
    scene->keepTextures = keepTextures;
    scene->removeAllChildren(true);
  }
  if (!next) {
    engine::log(engine::LogLevel::kError, "result overlay: no screen to go on to");
    return;
  }
  if (game) game->relpaceScene(scene.get(), next);
}

quvora::qvScene* screen(const char* name) { return quvora::qvScreens::create<quvora::qvScene>(name); }

}  // namespace

GameSOfFScene::GameSOfFScene() {
  if (game) game->resultLayer = this;
  quvora::qvMenuHost::setForCode(kMallCode, this);
}

GameSOfFScene::~GameSOfFScene() {
  removeAllTimers();
  if (game) Game::unregister(game->resultLayer, this);
  quvora::qvMenuHost::unsetForCode(kMallCode, this);
  engine::TextureCache& cache = engine::TextureCache::instance();
  if (layout_ == 1)
    for (const char* name : kWinImages) cache.remove(quvora::viewImagePath(name));
  if (layout_ == 2)
    for (const char* name : kLossImages) cache.remove(quvora::viewImagePath(name));
}

GameSOfFScene* GameSOfFScene::create() { return engine::createWithInit(new GameSOfFScene()); }

bool GameSOfFScene::init() {
  if (!qvLayer::init()) return false;
  enableTargetedTouch(1, true);
  setTouchEnabled(false);
  addFrame(this, "game_gameBg.png", Vec2(0.5f, 0.5f), Vec2(400, 190), 0);
  addChild(quvora::qvMenu::create(-128), 0, kTagMenu);
  if (!game) return true;
  if (game->battleResult == 1) {
    GameLogic* logic = battleLogic();
    if (!logic) engine::log("result overlay: no battle to count the vegetables of; no stars");
    vegetablesLeft = logic ? logic->vegetablesLeft : 0;
    starsShown = 0;
    drawSuccess();
  } else if (game->battleResult == 2) {
    waveReached = game->waveNumber;
    drawFail();
  } else {
    engine::log(engine::LogLevel::kError, "result overlay: battle result %d is neither a win nor a loss",
                game->battleResult);
  }
  return true;
}

// --- The win --------------------------------------------------------------------

void GameSOfFScene::drawStarTotal(long value) {
  engine::Texture* strip = quvora::loadViewImage(kStrip);
  const float d = sizeOf(strip).height;
  int digits = 1;
  for (long v = value; v >= 10; v /= 10) ++digits;
  Global::showFigure(this, strip, Vec2(351 - 12 * (digits - 1), winHeight() - d - 320), kStripCells, value, 3, 0,
                     kTagStarTotal, true, 1, 0);
}

void GameSOfFScene::drawSuccess() {
  layout_ = 1;
  const float H = winHeight();
  engine::Texture* panelImage = quvora::loadViewImage("game_success.png");
  const float panelH = sizeOf(panelImage).height;
  engine::Sprite* panel = addImage(this, "game_success.png", Vec2(0, 0), Vec2(144, H - panelH - 35), 1);
  addFrame(panel, "game_sheng.png", Vec2(0, 0), Vec2(75, 40), 1);
  addFrame(panel, "game_li.png", Vec2(0, 0), Vec2(330, 33), 1);

  engine::Sprite* light = addImage(this, "startGameLight.png", Vec2(0.5f, 0.5f), Vec2(400, H - panelH / 2 - 42), 0);
  Global::rotateObject(light, 20.0f);

  const engine::Size slot = sizeOf(quvora::loadViewImage("game_starback.png"));
  for (int i = 0; i < 3; ++i)
    addImage(this, "game_starback.png", Vec2(0, 0), Vec2(236 + i * (slot.width + 38), H - slot.height - 221), 0);
  const float numH = sizeOf(quvora::loadViewImage("game_starNum.png")).height;
  addImage(this, "game_starNum.png", Vec2(0, 0), Vec2(342, H - numH - 312), 0);

  newStars = 0;
  newStarsShown = 0;
  countingNew = false;
  const int won = stars();
  if (game) {
    starNumBefore_ = game->starNum;
    drawStarTotal(game->starNum);
    // The best of the level and the total are saved together, at once: the
    // reveal below only animates what is already stored.
    engine::SettingsStore& store = engine::SettingsStore::instance();
    const std::string key = quvora::utilStringFormat(2048, 1, "star%d", game->level - 1);
    game->levelBestStars = store.getInt(key, 0);
    if (game->levelBestStars < won) {
      newStars = won - game->levelBestStars;
      game->levelBestStars = won;
      game->starNum += newStars;
      store.setInt(key, won);
      store.setInt("starNum", game->starNum);
      store.flush();
    }
  }

  engine::Texture* strip = quvora::loadViewImage(kStrip);
  const float d = sizeOf(strip).height;
  addStripCell(this, kSlashCell, Vec2(385, H - d - 320));
  Global::showFigure(this, strip, Vec2(417, H - d - 320), kStripCells, 96, 3, 0, kTagMaxStars, true, 1, 0);

  engine::Sprite* small = addImage(this, "game_star.png", Vec2(0.5f, 0.5f), Vec2(490, 152), 0);
  small->setScale(0.5f);

  addTimer(&GameSOfFScene::scaleStar, kRevealSeconds);

  engine::Node* menu = childWithTag(kTagMenu);
  for (int i = 0; i < 3; ++i) {
    if (engine::MenuItem* item = frameButton(this, i, i)) {
      item->setPosition(Vec2(240 + 145 * i, H - 395));
      menu->addChild(item);
    }
  }
  disEnableMenu();
  if (won == 0) {
    starsDone = true;
    enableMenu();
  }
}

void GameSOfFScene::scaleStar(float) {
  if (starsShown >= stars()) return;
  const float H = winHeight();
  const engine::Size s = sizeOf(quvora::loadViewImage("game_star.png"));
  const int n = starsShown;
  engine::Sprite* star = addImage(this, "game_star.png", Vec2(0.5f, 0.5f),
                                  Vec2(s.width / 2 + 242 + n * (s.width + 49), H - s.height - 227 + s.height / 2), 0);
  Global::scaleObject(this, star, &GameSOfFScene::scaleCallback, 0.05f, 0, 1);
}

void GameSOfFScene::scaleCallback(engine::Node*) {
  const float H = winHeight();
  const engine::Size s = sizeOf(quvora::loadViewImage("game_star.png"));
  const int n = starsShown;
  const int won = stars();
  if (!Global::instance()->lowSpecDevice) {
    engine::ParticleSystem* sparks = engine::ParticleSystem::create(quvora::viewImagePath("p0.plist"));
    sparks->setPosition(Vec2(s.width / 2 + 253 + n * (s.width + 31), H - s.height - 221 + s.height / 2));
    addChild(sparks, 0, kTagParticles + n);
  }
  engine::AudioEngine& audio = engine::AudioEngine::instance();
  if (n == 0) {
    removeTimer(&GameSOfFScene::scaleStar);
    addTimer(&GameSOfFScene::scaleStar, kRevealSeconds);
    audio.playEffect("tone/suc_star_1.mp3");
  } else if (n == 1) {
    audio.playEffect("tone/suc_star_2.mp3");
  } else if (n == 2) {
    audio.playEffect("tone/suc_star_3.mp3");
  }
  if (!countingNew && newStars == won - n) countingNew = true;
  if (newStars > 0 && countingNew) {
    ++newStarsShown;
    if (newStarsShown <= newStars) drawStarTotal(starNumBefore_ + newStarsShown);
  }
  ++starsShown;
  if (starsShown < won) return;
  removeTimer(&GameSOfFScene::scaleStar);
  starsDone = true;
  enableMenu();
  if (game && game->gameMode == 0 && game->level == 1) Global::handMove(this, 570, 55, 11, kTagGuideHand);
}

// --- The loss -------------------------------------------------------------------

void GameSOfFScene::drawFail() {
  layout_ = 2;
  const float H = winHeight();
  const float panelH = sizeOf(quvora::loadViewImage("game_fail.png")).height;
  engine::Sprite* panel = addImage(this, "game_fail.png", Vec2(0, 0), Vec2(145, H - panelH - 10), 1);
  addFrame(panel, "game_shi.png", Vec2(0, 0), Vec2(75, 40), 1);
  addFrame(panel, "game_bai.png", Vec2(0, 0), Vec2(330, 33), 1);

  engine::Sprite* figure = Game::create();
  figure->setAnchorPoint(Vec2(0, 0));
  figure->setPosition(Vec2(262, H - 296));
  engine::Texture* talk = quvora::loadViewImage("failtalk.png");
  engine::Rect cell;
  if (gridCellRect(talk, 2, 1, 0, cell)) figure->setContentSize(cell.size);
  if (engine::Animation* anim = createGridAnimation(talk, 2, 1, 0, 1, 0.2f))
    figure->runAction(engine::RepeatForever::create(engine::Animate::create(anim)));
  addChild(figure, 0, kTagFigure);

  const float handH = sizeOf(quvora::loadViewImage("game_hand.png")).height;
  engine::Sprite* hand = addImage(this, "game_hand.png", Vec2(0.5f, 0.5f), Vec2(460, H - handH - 210), 1);
  hand->setRotation(340);
  hand->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::MoveBy::create(0.8f, Vec2(0, 20)), engine::MoveBy::create(0.8f, Vec2(0, -20)),
                                engine::CallFuncN::create(this, &GameSOfFScene::handCallback)})));

  if (game && game->gameMode == 1) {
    addImage(this, "game_frame_point.png", Vec2(0, 0), Vec2(272, H - 345), 0);
    scoreShown = 0;
    addTimer(&GameSOfFScene::point_alter, 1e-5f);
  } else {
    const float h = sizeOf(quvora::loadViewImage("game_faildescribe.png")).height;
    addImage(this, "game_faildescribe.png", Vec2(0, 0), Vec2(272, H - h - 307), 0);
    const float d = sizeOf(quvora::loadViewImage(kStrip)).height;
    addStripCell(this, waveReached, Vec2(405, H - d - 313));
  }

  engine::Node* menu = childWithTag(kTagMenu);
  if (engine::MenuItem* back = frameButton(this, kBack, 1)) {
    back->setPosition(Vec2(308, H - 397));
    menu->addChild(back);
  }
  if (engine::MenuItem* retry = frameButton(this, kRetry, 0)) {
    retry->setPosition(Vec2(493, H - 397));
    menu->addChild(retry);
  }
  setTouchEnabled(true);
}

void GameSOfFScene::handCallback(engine::Node* hand) {
  hand->removeChildWithTag(kTagSparkle, true);
  engine::Texture* sheet = quvora::loadViewImage("handEffect.png");
  engine::Sprite* sparkle = createGridCellSprite(sheet, 2, 2, 0);
  if (!sparkle) return;
  sparkle->setAnchorPoint(Vec2(0, 0));
  sparkle->setPosition(Vec2(305, winHeight() - sizeOf(sheet).height / 2 - 120));
  hand->addChild(sparkle, 0, kTagSparkle);
  sparkle->runAction(engine::Sequence::create({engine::Animate::create(createGridAnimation(sheet, 2, 2, 0, 3, 0.3f)),
                                               engine::CallFuncN::create(this, &GameSOfFScene::waveCallback)}));
}

void GameSOfFScene::waveCallback(engine::Node* sparkle) {
  sparkle->stopAllActions();
  sparkle->removeFromParent(true);
}

void GameSOfFScene::point_alter(float) {
  if (!game || game->score < scoreShown) {
    removeTimer(&GameSOfFScene::point_alter);
    return;
  }
  removeChildWithTag(kTagParticles, true);
  engine::BitmapLabel* label = engine::BitmapLabel::create(
      quvora::utilStringFormat(2048, 1, quvora::texts::kScoreFormat, scoreShown), "fnt/chart.fnt");
  label->setAnchorPoint(Vec2(0.5f, 0.5f));
  label->setPosition(Vec2(408, winHeight() - 325));
  addChild(label, 0, kTagParticles);
  ++scoreShown;
}

// --- Input ----------------------------------------------------------------------

void GameSOfFScene::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
  if (mallOpen_) {
    mallOpen_ = false;
    resumeNode();
    setTouchEnabled(true);
  }
}

void GameSOfFScene::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
}

void GameSOfFScene::popBoxCallback(engine::Node*) {
  Global::swingObject(this, this, &GameSOfFScene::swingCallback, 0.2f, Vec2(0, 0), Vec2(0, -10));
}

void GameSOfFScene::swingCallback(engine::Node*) {
  enableMenu();
  if (game && game->battleResult == 2) setTouchEnabled(true);
}

bool GameSOfFScene::onTouchBegan(engine::Touch* touch) {
  engine::Node* figure = childWithTag(kTagFigure);
  if (!figure || !touch) return true;
  if (!figure->boundingBox().containsPoint(toLocal(touch->getLocation()))) return true;
  engine::AudioEngine::instance().playEffect(kButtonSound);
  disEnableMenu();
  setTouchEnabled(false);
  if (!game) return true;
  game->screenId = kMallCode;
  if (engine::Node* mall = quvora::qvScreens::createNode("Mall", {.level = game->level, .code = kMallCode})) {
    mallOpen_ = true;
    addChild(mall, 2);
  } else {
    // Nothing opened: the overlay stays usable.
    enableMenu();
    setTouchEnabled(true);
  }
  return true;
}

void GameSOfFScene::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect(kButtonSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || !game) return;
  game->inBattle = 0;
  if (layout_ == 1)
    winButton(item->getTag());
  else if (layout_ == 2)
    lossButton(item->getTag());
}

void GameSOfFScene::winButton(int tag) {
  if (!starsDone) return;
  if (game->gameMode == 0 && game->level == 1 && tag != kNextLevel) return;

  GameLayer* layer = game->gameLayer;
  if (layer) Global::removeMask(layer, GameLayer::kTagDim);
  if (!Global::instance()->lowSpecDevice)
    for (int i = 0; i < starsShown; ++i) removeChildWithTag(kTagParticles + i, true);
  removeAllTimers();
  disEnableMenu();
  // Held: removing the battle scene's children takes this overlay's parent.
  engine::RefPtr<GameScene> scene(layer ? dynamic_cast<GameScene*>(layer->getParent()) : nullptr);
  engine::RefPtr<GameSOfFScene> self(this);
  engine::SettingsStore& store = engine::SettingsStore::instance();

  // The unlock box of a tip this level's win gives, once.
  for (int i = 0; i < quvora::kPropKindCount; ++i) {
    if (propTipLevelTable[i] != game->level) continue;
    if (!game->unlockProp[i] || !layer) break;
    game->unlockProp[i] = false;
    FileUtil::saveOneUnlockProp(i, false);
    game->resultChoice = tag;
    if (TipLayerProp* box = TipLayerProp::create()) layer->addChild(box, 1);
    if (GameLogic* logic = layer->gameLogic) {
      logic->pauseNode();
      logic->stopBattle();
    } else {
      layer->setTouchEnabled(false);
    }
    removeFromParent(true);
    return;
  }

  // The unlock box of the weapon this level unlocks, once.
  for (int i = 0; i < kWeaponTips; ++i) {
    if (weaponUnlockLevelTable[i + 1] != game->level) continue;
    const std::string key = quvora::utilStringFormat(2048, 1, "tollTip%d", i);
    game->tollTip[i] = store.getBool(key, false);
    if (game->tollTip[i] || !layer) break;
    engine::ColorLayer* dim = engine::ColorLayer::create(Global::instance()->maskColor);
    dim->setAnchorPoint(Vec2(0, 0));
    dim->setPosition(Vec2(0, 0));
    layer->addChild(dim, 1, kTagBattleDim);
    game->resultChoice = tag;
    game->tollTip[i] = true;
    store.setBool(key, true);
    store.flush();
    char* name = Weapon::getName(i + 1);
    const std::string text = quvora::utilStringFormat(2048, 1, quvora::texts::kWeaponUnlockedFormat, name ? name : "");
    std::free(name);
    TipLayerSingle::show(scene.get(), 1, 7, text, i + 1);
    removeFromParent(true);
    return;
  }

  const bool seasonDue = seasonPickerDue(game->level);
  if ((tag == kNextLevel || tag == kLevelSelect) && seasonDue) {
    leaveBattle(scene, 0, screen("ModelScene"));
    return;
  }
  switch (tag) {
    case kNextLevel:
      if (game->level >= kLastLevel) break;
      game->level += 1;
      if (Global::instance()->passInfos && Global::instance()->passInfos[game->level - 1].opened) {
        leaveBattle(scene, 1, GameScene::create());
        return;
      }
      break;
    case kReplay:
      leaveBattle(scene, 1, GameScene::create());
      return;
    case kLevelSelect:
      if (game->battleStatus == 1) game->level = std::min(game->level + 1, kLastLevel);
      break;
    default:
      return;
  }
  leaveBattle(scene, 0, screen("TollScene"));
}

void GameSOfFScene::lossButton(int tag) {
  if (tag != kBack && tag != kRetry) return;
  removeAllTimers();
  if (GameLogic* logic = battleLogic()) logic->removeAllTimers();
  setTouchEnabled(false);
  disEnableMenu();
  GameLayer* layer = game->gameLayer;
  engine::RefPtr<GameScene> scene(layer ? dynamic_cast<GameScene*>(layer->getParent()) : nullptr);
  engine::RefPtr<GameSOfFScene> self(this);
  // The crying figure stops before the tree it belongs to goes.
  if (engine::Node* figure = childWithTag(kTagFigure)) figure->stopAllActions();
  const bool endless = game->gameMode == 1;
  if (tag == kBack) {
    leaveBattle(scene, 0, screen(endless ? "EntryScene" : "TollScene"));
    return;
  }
  if (endless) {
    markScoresFinished();
    game->gameMode = 1;
    game->level = 1;
    game->score = 0;
  }
  leaveBattle(scene, 1, GameScene::create());
}
