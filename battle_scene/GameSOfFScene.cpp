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

namespace quvora {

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

// The destructor removes these or the loss images from the texture cache, depending on the layout
// drawn. The digit strip is in neither list because GameScene releases it with the battle images.
const char* const kWinImages[] = {"startGameLight.png", "game_success.png",  "game_starNum.png",
                                  "game_star.png",      "game_starback.png", "particleTexture.png"};
const char* const kLossImages[] = {"failtalk.png",   "game_fail.png",  "game_faildescribe.png", "game_hand.png",
                                   "game_hand2.png", "handEffect.png", "game_hand2_light.png",  "game_frame_point.png"};

// A null texture gives a default Size, so the layout code can go on without testing each image.
engine::Size sizeOf(engine::Texture* t) { return t ? t->contentSize() : engine::Size(); }

// The overlay, in the design's 800x480. Most pictures hang from a line
// measured down from the top edge: those rows keep the line, and the
// picture's height (or half of it, for a centred one) is taken off where it
// is placed. Rows of pictures repeat at a pitch of their width plus a gap.
constexpr Placement kLayout[] = {
    {"frame", "game_gameBg.png", {0.5f, 0.5f}, {400, 190}, 0},
    // The win.
    {"win panel", "game_success.png", {0, 0}, {144, 480 - 35}, 1},
    {"win title left", "game_sheng.png", {0, 0}, {75, 40}, 1},  // on the panel
    {"win title right", "game_li.png", {0, 0}, {330, 33}, 1},   // on the panel
    {"win light", "startGameLight.png", {0.5f, 0.5f}, {400, 480 - 42}, 0},
    {"star slot", "game_starback.png", {0, 0}, {236, 480 - 221}, 0},
    {"star total title", "game_starNum.png", {0, 0}, {342, 480 - 312}, 0},
    {"star total", "digtal.png", {0, 0}, {351, 480 - 320}, 0, GameSOfFScene::kTagStarTotal},
    {"star slash", "digtal.png", {0, 0}, {385, 480 - 320}, 0},
    {"star most", "digtal.png", {0, 0}, {417, 480 - 320}, 0, GameSOfFScene::kTagMaxStars},
    {"star total icon", "game_star.png", {0.5f, 0.5f}, {490, 152}, 0},
    {"won star", "game_star.png", {0.5f, 0.5f}, {242, 480 - 227}, 0},  // its box's left and top
    {"star sparks", "p0.plist", {0.5f, 0.5f}, {253, 480 - 221}, 0, GameSOfFScene::kTagParticles},  // likewise
    {"win button", "game_btn.png", {0.5f, 0.5f}, {240, 480 - 395}, 0},
    {"guide hand", nullptr, {0.5f, 0.5f}, {570, 55}, 11, GameSOfFScene::kTagGuideHand},
    {"unlock dim", nullptr, {0, 0}, {0, 0}, 1, kTagBattleDim},  // on the battle layer
    // The loss.
    {"loss panel", "game_fail.png", {0, 0}, {145, 480 - 10}, 1},
    {"loss title left", "game_shi.png", {0, 0}, {75, 40}, 1},    // on the panel
    {"loss title right", "game_bai.png", {0, 0}, {330, 33}, 1},  // on the panel
    {"crying figure", "failtalk.png", {0, 0}, {262, 480 - 296}, 0, GameSOfFScene::kTagFigure},
    {"pointing hand", "game_hand.png", {0.5f, 0.5f}, {460, 480 - 210}, 1},
    {"hand sparkle", "handEffect.png", {0, 0}, {305, 480 - 120}, 0, GameSOfFScene::kTagSparkle},  // on the hand
    {"score frame", "game_frame_point.png", {0, 0}, {272, 480 - 345}, 0},
    {"score", nullptr, {0.5f, 0.5f}, {408, 480 - 325}, 0, GameSOfFScene::kTagParticles},
    {"wave line", "game_faildescribe.png", {0, 0}, {272, 480 - 307}, 0},
    {"wave digit", "digtal.png", {0, 0}, {405, 480 - 313}, 0},
    {"back button", "game_btn.png", {0.5f, 0.5f}, {308, 480 - 397}, 0},
    {"retry button", "game_btn.png", {0.5f, 0.5f}, {493, 480 - 397}, 0},
};
// The star total grows to the left by a digit's width.
constexpr float kDigitWidth = 12;
constexpr float kStarSlotGap = 38, kWonStarGap = 49, kSparksGap = 31;
constexpr float kWinButtonPitch = 145;
constexpr float kWonStarSeconds = 0.05f;
// The crying figure's two frames and the sparkle's four.
constexpr float kFigureFrameSeconds = 0.2f, kSparkleFrameSeconds = 0.3f;
// The hand points at the figure: 20 pt up and down.
constexpr float kHandBob = 20, kHandBobSeconds = 0.8f;
constexpr float kHandTurn = 340;
// Slid in, the overlay swings 10 pt down and back, as the pause dialog does.
constexpr float kSwing = 10, kSwingSeconds = 0.2f;

engine::Sprite* addImage(engine::Node* parent, const Placement& row) {
  return quvora::place(parent, createViewImageSprite(row.picture), row);
}
engine::Sprite* addImage(engine::Node* parent, const Placement& row, Vec2 pos) {
  return quvora::place(parent, createViewImageSprite(row.picture), row, pos);
}

engine::Sprite* addFrame(engine::Node* parent, const Placement& row) {
  return quvora::place(parent, spriteOrPlaceholder(createFrameCellSprite(row.picture, 1, 1, 0)), row);
}

// How high the picture of `row` is.
float heightOf(const Placement& row) { return sizeOf(quvora::loadViewImage(row.picture)).height; }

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
  // The pressed state has no picture of its own: it is the same row, darkened by the tint.
  engine::Sprite* pressed = spriteOrPlaceholder(createFrameCellSprite("game_btn.png", 1, 3, row));
  pressed->setColor(kPressedTint);
  const engine::Size size(117, 40);
  // The size is set by hand on both sprites and on the item, so a placeholder button covers the
  // same area as a drawn one.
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

// Null when any link of the chain is absent, so callers have to test the result.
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
  // layout_ stays 0 when neither layout was drawn, and then no image is removed.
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
  addFrame(this, layoutRow(kLayout, "frame"));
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
  constexpr const Placement& row = layoutRow(kLayout, "star total");
  Global::showFigure(this, strip, Vec2(row.pos.x - kDigitWidth * (digits - 1), row.pos.y - d), kStripCells, value, 3,
                     row.z, row.tag, true, 1, 0);
}

void GameSOfFScene::drawSuccess() {
  layout_ = 1;
  constexpr const Placement& panelRow = layoutRow(kLayout, "win panel");
  const float panelH = heightOf(panelRow);
  engine::Sprite* panel = addImage(this, panelRow, Vec2(panelRow.pos.x, panelRow.pos.y - panelH));
  addFrame(panel, layoutRow(kLayout, "win title left"));
  addFrame(panel, layoutRow(kLayout, "win title right"));

  constexpr const Placement& lightRow = layoutRow(kLayout, "win light");
  engine::Sprite* light = addImage(this, lightRow, Vec2(lightRow.pos.x, lightRow.pos.y - panelH / 2));
  Global::rotateObject(light, 20.0f);

  constexpr const Placement& slotRow = layoutRow(kLayout, "star slot");
  const engine::Size slot = sizeOf(quvora::loadViewImage(slotRow.picture));
  for (int i = 0; i < 3; ++i)
    addImage(this, slotRow, Vec2(slotRow.pos.x + i * (slot.width + kStarSlotGap), slotRow.pos.y - slot.height));
  constexpr const Placement& numRow = layoutRow(kLayout, "star total title");
  addImage(this, numRow, Vec2(numRow.pos.x, numRow.pos.y - heightOf(numRow)));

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
  constexpr const Placement& slash = layoutRow(kLayout, "star slash");
  addStripCell(this, kSlashCell, Vec2(slash.pos.x, slash.pos.y - d));
  constexpr const Placement& most = layoutRow(kLayout, "star most");
  Global::showFigure(this, strip, Vec2(most.pos.x, most.pos.y - d), kStripCells, 96, 3, most.z, most.tag, true, 1, 0);

  engine::Sprite* small = addImage(this, layoutRow(kLayout, "star total icon"));
  small->setScale(0.5f);

  addTimer(&GameSOfFScene::scaleStar, kRevealSeconds);

  engine::Node* menu = childWithTag(kTagMenu);
  constexpr const Placement& button = layoutRow(kLayout, "win button");
  for (int i = 0; i < 3; ++i)
    if (engine::MenuItem* item = frameButton(this, i, i))
      quvora::place(menu, item, button, Vec2(button.pos.x + kWinButtonPitch * i, button.pos.y));
  disEnableMenu();
  if (won == 0) {
    starsDone = true;
    enableMenu();
  }
}

void GameSOfFScene::scaleStar(float) {
  if (starsShown >= stars()) return;
  constexpr const Placement& row = layoutRow(kLayout, "won star");
  const engine::Size s = sizeOf(quvora::loadViewImage(row.picture));
  const int n = starsShown;
  engine::Sprite* star = addImage(
      this, row, Vec2(s.width / 2 + row.pos.x + n * (s.width + kWonStarGap), row.pos.y - s.height + s.height / 2));
  Global::scaleObject(this, star, &GameSOfFScene::scaleCallback, kWonStarSeconds, 0, 1);
}

void GameSOfFScene::scaleCallback(engine::Node*) {
  const engine::Size s = sizeOf(quvora::loadViewImage(layoutRow(kLayout, "won star").picture));
  const int n = starsShown;
  const int won = stars();
  if (!Global::instance()->lowSpecDevice) {
    // Placed by its position alone: the sparks fly from there whatever the anchor.
    constexpr const Placement& row = layoutRow(kLayout, "star sparks");
    engine::ParticleSystem* sparks = engine::ParticleSystem::create(quvora::viewImagePath(row.picture));
    sparks->setPosition(
        Vec2(s.width / 2 + row.pos.x + n * (s.width + kSparksGap), row.pos.y - s.height + s.height / 2));
    addChild(sparks, row.z, row.tag + n);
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
  constexpr const Placement& hand = layoutRow(kLayout, "guide hand");
  if (game && game->gameMode == 0 && game->level == 1) Global::handMove(this, hand.pos.x, hand.pos.y, hand.z, hand.tag);
}

// --- The loss -------------------------------------------------------------------

void GameSOfFScene::drawFail() {
  layout_ = 2;
  constexpr const Placement& panelRow = layoutRow(kLayout, "loss panel");
  engine::Sprite* panel = addImage(this, panelRow, Vec2(panelRow.pos.x, panelRow.pos.y - heightOf(panelRow)));
  addFrame(panel, layoutRow(kLayout, "loss title left"));
  addFrame(panel, layoutRow(kLayout, "loss title right"));

  constexpr const Placement& figureRow = layoutRow(kLayout, "crying figure");
  engine::Sprite* figure = Game::create();
  engine::Texture* talk = quvora::loadViewImage(figureRow.picture);
  engine::Rect cell;
  if (gridCellRect(talk, 2, 1, 0, cell)) figure->setContentSize(cell.size);
  if (engine::Animation* anim = createGridAnimation(talk, 2, 1, 0, 1, kFigureFrameSeconds))
    figure->runAction(engine::RepeatForever::create(engine::Animate::create(anim)));
  quvora::place(this, figure, figureRow);

  constexpr const Placement& handRow = layoutRow(kLayout, "pointing hand");
  engine::Sprite* hand = addImage(this, handRow, Vec2(handRow.pos.x, handRow.pos.y - heightOf(handRow)));
  hand->setRotation(kHandTurn);
  hand->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::MoveBy::create(kHandBobSeconds, Vec2(0, kHandBob)),
                                engine::MoveBy::create(kHandBobSeconds, Vec2(0, -kHandBob)),
                                engine::CallFuncN::create(this, &GameSOfFScene::handCallback)})));

  if (game && game->gameMode == 1) {
    addImage(this, layoutRow(kLayout, "score frame"));
    scoreShown = 0;
    addTimer(&GameSOfFScene::point_alter, 1e-5f);
  } else {
    constexpr const Placement& line = layoutRow(kLayout, "wave line");
    addImage(this, line, Vec2(line.pos.x, line.pos.y - heightOf(line)));
    constexpr const Placement& digit = layoutRow(kLayout, "wave digit");
    addStripCell(this, waveReached, Vec2(digit.pos.x, digit.pos.y - heightOf(digit)));
  }

  engine::Node* menu = childWithTag(kTagMenu);
  if (engine::MenuItem* back = frameButton(this, kBack, 1))
    quvora::place(menu, back, layoutRow(kLayout, "back button"));
  if (engine::MenuItem* retry = frameButton(this, kRetry, 0))
    quvora::place(menu, retry, layoutRow(kLayout, "retry button"));
  setTouchEnabled(true);
}

void GameSOfFScene::handCallback(engine::Node* hand) {
  hand->removeChildWithTag(kTagSparkle, true);
  constexpr const Placement& row = layoutRow(kLayout, "hand sparkle");
  engine::Texture* sheet = quvora::loadViewImage(row.picture);
  engine::Sprite* sparkle = createGridCellSprite(sheet, 2, 2, 0);
  if (!sparkle) return;
  quvora::place(hand, sparkle, row, Vec2(row.pos.x, row.pos.y - sizeOf(sheet).height / 2));
  sparkle->runAction(
      engine::Sequence::create({engine::Animate::create(createGridAnimation(sheet, 2, 2, 0, 3, kSparkleFrameSeconds)),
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
  quvora::place(this, label, layoutRow(kLayout, "score"));
  ++scoreShown;
}

// --- Input ----------------------------------------------------------------------

void GameSOfFScene::enableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(true);
  // Separates a return from the mall from the other calls, made by the star reveal and the swing.
  // The flag is set only after a tap on the loss figure has really opened the mall, so a win never
  // gets its touch switched on here.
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
  Global::swingObject(this, this, &GameSOfFScene::swingCallback, kSwingSeconds, Vec2(0, 0), Vec2(0, -kSwing));
}

void GameSOfFScene::swingCallback(engine::Node*) {
  enableMenu();
  // enableMenu() restores touch only after the mall, so the loss layout's touch is switched on
  // here.
  if (game && game->battleResult == 2) setTouchEnabled(true);
}

bool GameSOfFScene::onTouchBegan(engine::Touch* touch) {
  engine::Node* figure = childWithTag(kTagFigure);
  if (!figure || !touch) return true;
  // toLocal brings the touch into this layer's space, the one in which its child's bounding box is
  // given. A touch outside the figure is still answered with true.
  if (!figure->boundingBox().containsPoint(toLocal(touch->getLocation()))) return true;
  engine::AudioEngine::instance().playEffect(kButtonSound);
  disEnableMenu();
  setTouchEnabled(false);
  if (!game) return true;
  game->screenId = kMallCode;
  if (engine::Node* mall = quvora::qvScreens::createNode("Mall", {.level = game->level, .code = kMallCode})) {
    // Set only when the mall exists; enableMenu() relies on it to know that the mall was open.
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
  // The layout decides, not the tag alone: 0 and 1 are replay and level select on a win but back
  // and retry on a loss.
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
    quvora::place(layer, engine::ColorLayer::create(Global::instance()->maskColor), layoutRow(kLayout, "unlock dim"));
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
  // Any other tag is turned away before timers or input are touched.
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
  // An endless retry is a new run from level 1 with a score of 0; otherwise the level stays and is
  // played again.
  if (endless) {
    markScoresFinished();
    game->gameMode = 1;
    game->level = 1;
    game->score = 0;
  }
  leaveBattle(scene, 1, GameScene::create());
}

}  // namespace quvora
