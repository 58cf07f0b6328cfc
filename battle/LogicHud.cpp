// The battle HUD: side and top plates, the description panel, the shop, menu
// and pause buttons with their taps, the gold, wave or round and prop
// numbers, the rage gauge with its flames and full-rage fire, and the prop
// bar's menu switch.
#include <algorithm>

#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

constexpr const char* kDigits = "digtal.png";
constexpr int kDigitCells = 13;
// Largest gold figure drawn; game->gold itself is not cut.
constexpr long kGoldShown = 1000000000;
// Names the mall opened from the battle: the code its host is registered under, the screen id and
// the argument given to the screen.
constexpr int kMallCode = 1;
// The side decoration per season.
constexpr int dressTable[4] = {3, 4, 1, 2};

// Anchors the frame at its lower left corner, so positions given by callers are corners, not
// centres.
engine::Sprite* addFrame(engine::Node* parent, const std::string& frame, engine::Vec2 pos, int z,
                         int tag = engine::Node::kInvalidTag) {
  engine::Sprite* s = engine::Sprite::createWithFrameName(frame);
  s->setAnchorPoint(engine::Vec2(0, 0));
  s->setPosition(pos);
  parent->addChild(s, z, tag);
  return s;
}

// Cuts one cell out of a picture sheet. spriteOrPlaceholder stands in for a cell that can't be
// cut, so callers use the result without a test.
engine::Sprite* addCell(engine::Node* parent, const char* image, int cols, int rows, int index, engine::Vec2 pos,
                        engine::Vec2 anchor, int z) {
  engine::Sprite* s = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(image), cols, rows, index));
  s->setAnchorPoint(anchor);
  s->setPosition(pos);
  parent->addChild(s, z);
  return s;
}

float winHeight() { return engine::Director::instance().winSize().height; }

engine::Layer* battleLayer() {
  BattleView* view = BattleView::current();
  return view ? view->battleLayer() : nullptr;
}

void playButton() { engine::AudioEngine::instance().playEffect("tone/btn.mp3"); }

// A missing node counts as not hit, so buttons that were not drawn can be passed in as they are.
// The point must be in the space of the node's parent, like its bounding box.
bool hits(const engine::Node* node, engine::Vec2 point) { return node && node->boundingBox().containsPoint(point); }

}  // namespace

// --- Plates and panels -------------------------------------------------------------

void GameLogic::drawLAndRFrame() {
  noteStep("drawLAndRFrame");
  addFrame(this, "game_plate.png", engine::Vec2(0, 0), 0);
  addFrame(this, "game_plate.png", engine::Vec2(705, 0), 0);
  const int dress =
      game->gameMode == 0 ? dressTable[std::clamp(quvora::seasonOf(game->level), 0, quvora::kSeasons - 1)] : 3;
  const std::string name = quvora::utilStringFormat(2048, 0, "game_dress_%d.png", dress);
  addFrame(this, name, engine::Vec2(72, 0), 0);
  addFrame(this, name, engine::Vec2(681, 0), 0);
}

void GameLogic::drawTopFrame() {
  noteStep("drawTopFrame");
  addFrame(this, "game_up.png", engine::Vec2(0, 385), 0);
  addFrame(this, "game_forceglass.png", engine::Vec2(11, 418), 1, kTagGaugeGlass);
  // The panel has to exist before the numbers are drawn, because the wave or round figure is its
  // child.
  showDesc();
  drawTopFrameNumbers();
}

// Replaces the panel, and the wave or round figure on the old one goes with it. The figure returns
// with the next drawTopFrameNumbers.
void GameLogic::showDesc() {
  if (descPanel) descPanel->removeFromParent(true);
  descPanel = createViewImageSprite("game_desc_1.png");
  descPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  descPanel->setPosition(engine::Vec2(400, 459));
  addChild(descPanel, 1);
  // Endless play has no total to show, so the separate cells for it are left out.
  if (game->gameMode != 0) return;
  const engine::Vec2 centre(0.5f, 0.5f);
  addCell(descPanel, kDigits, kDigitCells, 1, 12, engine::Vec2(71, 13), centre, 0);
  // The wave total: five on level 1, six on the others. drawTopFrameNumbers fits the current wave
  // to the same count.
  addCell(descPanel, kDigits, kDigitCells, 1, game->level == 1 ? 5 : 6, engine::Vec2(97, 13), centre, 0);
}

// --- Buttons ---------------------------------------------------------------------------

void GameLogic::drawMenuAndPause() {
  noteStep("drawMenuAndPause");
  const float y = winHeight() - 43;
  mallButton = addCell(this, "game_setAndMall_btn.png", 2, 1, 0, engine::Vec2(570, y), engine::Vec2(0, 0), 0);
  mallButton->setScale(41.0f / 52.0f);
  menuButton = addCell(this, "game_menu.png", 3, 1, 0, engine::Vec2(652, y), engine::Vec2(0, 0), 0);
  drawPause();
  // The mall opened from this HUD gives control back through code 1.
  quvora::qvMenuHost::setForCode(kMallCode, &mallHost);
}

// The picture follows isStopped, cell 1 while stopped and cell 2 while running, so the flag has to
// be changed before this call.
void GameLogic::drawPause() {
  if (pauseButton) pauseButton->removeFromParent(true);
  pauseButton = addCell(this, "game_menu.png", 3, 1, isStopped ? 1 : 2, engine::Vec2(728, winHeight() - 43),
                        engine::Vec2(0, 0), 0);
}

bool GameLogic::hudMenuTap(engine::Vec2 point) {
  if (!hits(menuButton, point)) return false;
  playButton();
  stopBattle();  // the pause dialog's resume gives it back
  // Set before switchScene, in the same order as in storyModelSucc.
  game->battleStatus = 3;
  if (BattleView* view = BattleView::current()) view->switchScene();
  return true;
}

// Switches between stopped and running. The old button is dropped first and drawPause builds the
// new one once isStopped has changed.
bool GameLogic::hudPauseTap(engine::Vec2 point) {
  if (!hits(pauseButton, point)) return false;
  playButton();
  pauseButton->removeFromParent(true);
  pauseButton = nullptr;
  engine::Layer* layer = battleLayer();
  if (isStopped) {
    isStopped = false;
    drawPause();
    for (Enemy* e : *enemyArray) e->isStunned = false;
    showDesc();
    if (layer) layer->removeChildWithTag(kTagPausePicture, true);
  } else {
    isStopped = true;
    if (descPanel) descPanel->removeFromParent(true);
    // With the pointer null, drawTopFrameNumbers skips the wave figure and a later showDesc does
    // not remove the panel twice.
    descPanel = nullptr;
    // The paused picture takes the panel's place at the same point, but on the battle layer. The
    // tag test keeps a second one from being added.
    if (layer && !layer->childWithTag(kTagPausePicture)) {
      engine::Sprite* paused = createViewImageSprite("game_desc_2.png");
      paused->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      paused->setPosition(engine::Vec2(400, 459));
      layer->addChild(paused, 1, kTagPausePicture);
    }
    drawPause();
  }
  return true;
}

bool GameLogic::hudMallTap(engine::Vec2 point) {
  // The weapon icon opens the mall as well as the button does.
  if (!hits(weaponIcon, point) && !hits(mallButton, point)) return false;
  openMall();
  return true;
}

void GameLogic::hudTouch(engine::Vec2 point) {
  hudMenuTap(point);
  hudPauseTap(point);
  hudMallTap(point);
}

void GameLogic::openMall() {
  playButton();
  engine::Layer* layer = battleLayer();
  if (!layer) {
    engine::log(engine::LogLevel::kError, "battle: no battle layer to open the mall on");
    return;
  }
  stopBattle(Cover::kMall);
  game->screenId = kMallCode;
  engine::Node* mall = quvora::qvScreens::create<engine::Node>("Mall", {.code = kMallCode});
  if (!mall) {
    // Nothing opened: the battle takes its input back at once.
    engine::log(engine::LogLevel::kError, "battle: the mall could not be opened; the battle goes on");
    resumeBattle(Cover::kMall);
    return;
  }
  layer->addChild(mall, 2);
}

// The mall's close gives back only its own cover: a box or the pause dialog
// still up keeps the battle stopped.
void GameLogic::MallHost::enableMenu() { logic_->resumeBattle(Cover::kMall); }

void GameLogic::MallHost::disEnableMenu() {
  for (const CoverEntry& c : logic_->covers_)
    if (c.kind == Cover::kMall) return;
  logic_->stopBattle(Cover::kMall);
}

// --- Numbers --------------------------------------------------------------------------

void GameLogic::drawTopFrameInfo() {
  noteStep("drawTopFrameInfo");
  drawTopFrameNumbers();
}

void GameLogic::drawTopFrameNumbers() {
  engine::Texture* strip = quvora::loadViewImage(kDigits);
  if (!strip) return;  // logged by the loader
  const float h = strip->contentSize().height;
  // The gold is drawn on this node, so it stays up to date during a pause; the wave or round needs
  // the panel and is skipped then.
  Global::showFigure(this, strip, engine::Vec2(85, 470 - h), kDigitCells, std::min<long>(game->gold, kGoldShown), 3, 0,
                     kTagGold, true, 1.0f, 0);
  if (isStopped || !descPanel) return;
  if (game->gameMode == 0) {
    // The boss wave of the first level counts as its fifth: it has five.
    const int wave = game->level == 1 && game->waveNumber == 6 ? 5 : game->waveNumber;
    Global::showFigure(descPanel, strip, engine::Vec2(35, 3), kDigitCells, wave, 3, 0, kTagWave, true, 1.0f, 1);
  } else {
    const int round = game->level;
    // Each extra digit moves the start 11 to the left: round 7 starts at 60, round 42 at 49 and
    // round 100 at 38.
    const float x = round < 10 ? 60.0f : round < 100 ? 49.0f : 38.0f;
    Global::showFigure(descPanel, strip, engine::Vec2(x, 3), kDigitCells, round, 3, 0, kTagRound, true, 1.0f, 1);
  }
}

void GameLogic::drawPropDigtal() {
  noteStep("drawPropDigtal");
  // Kind and tag of each prop count, left column then right, bottom up.
  static const struct {
    float x, y;
    int kind, tag;
  } kCounts[quvora::kPropKindCount] = {{53, 25, 2, 1000},   {53, 103, 1, 1010}, {53, 181, 0, 1020},
                                       {53, 259, 3, 1030},  {767, 25, 6, 1040}, {767, 103, 7, 1050},
                                       {767, 181, 5, 1060}, {767, 259, 4, 1070}};
  engine::Texture* strip = quvora::loadViewImage(kDigits);
  if (!strip) return;
  for (const auto& c : kCounts)
    Global::showFigure(this, strip, engine::Vec2(c.x, c.y), kDigitCells, std::min(game->propCount[c.kind], 99), 14, 1,
                       c.tag, true, 0.4f, 1);
}

// --- The rage gauge ----------------------------------------------------------------------

void GameLogic::drawForceSys() {
  noteStep("drawForceSys");
  // Guards the division below, since rageMax may not be set yet.
  if (!rageBar || !(rageMax > 0)) return;
  // Crops the bar from the left and does not squeeze it: a gauge of 30 out of 120 on a bar 200
  // wide shows 50.
  rageBar->setTextureRect(engine::Rect(0, 0, rageGauge / rageMax * rageBarSize.width, rageBarSize.height));
}

// Rebuilds the flames from nothing on each call, so a fallen gauge loses its flames without
// further work.
void GameLogic::drawFireSys(float dt) {
  noteStep("drawFireSys");
  const float g = rageGauge;
  const float* t = rageThresholds;
  if (flameBatch) flameBatch->removeAllChildren(true);
  if (flame2Batch) flame2Batch->removeAllChildren(true);
  // Flames add up as the gauge grows, the fourth at twice the last threshold. With t[1..3] at 10,
  // 20 and 30, a gauge of 35 lights three and 60 lights four.
  auto flames = [&] {
    if (g >= t[1]) drawFlame(flameBatch, dt, 0);
    if (g >= t[2]) drawFlame(flameBatch, dt, 1);
    if (g >= t[3]) drawFlame(flame2Batch, dt, 2);
    if (g >= 2 * t[3]) drawFlame(flame2Batch, dt, 3);
  };
  // Without the fire batch, or on a weak device, the flames stay even at full rage.
  if (Global::instance()->lowSpecDevice || !forceFireBatch) {
    flames();
    return;
  }
  forceFireBatch->removeAllChildren(true);
  if (g >= t[1] && g < rageMax) {
    // Below full rage only the flames burn; at full rage they are not redrawn and a single large
    // fire takes their place.
    flames();
  } else if (g >= rageMax) {
    fullRageTimer += dt;
    // Moves to the next of three frames after at least 0.1 seconds, then starts again at the
    // first.
    if (fullRageTimer >= 0.1f) {
      fullRageTimer = 0;
      fullRageFrame = (fullRageFrame + 1) % 3;
    }
    const float w = forceFireSize.width;
    const float h = forceFireSize.height;
    // The frames are stacked in one picture, each a third of its height: at height 90, frame 2
    // starts at 60.
    fullRageSprite = engine::Sprite::createWithTexture(
        forceFireBatch->getTexture(),
        engine::Rect((w - rageBarSize.width) * 0.5f, static_cast<float>(fullRageFrame) * h / 3, w, h / 3));
    fullRageSprite->setAnchorPoint(engine::Vec2(0, 0));
    fullRageSprite->setPosition(engine::Vec2(11, 410));
    forceFireBatch->addChild(fullRageSprite, 1);
  }
}

void GameLogic::drawFlame(engine::SpriteBatch* batch, float dt, int index) {
  // The four flames each have their own frame, timer and point, so an index outside 0..3 would
  // read past those arrays.
  if (!batch || index < 0 || index > 3) return;
  const engine::Size size = batch->getTexture() ? batch->getTexture()->contentSize() : engine::Size();
  // The strip holds five frames side by side, so a width of 100 gives cells of 20.
  const float cell = size.width / 5;
  engine::Sprite* flame = engine::Sprite::createWithTexture(
      batch->getTexture(), engine::Rect(static_cast<float>(flameFrames[index]) * cell, 0, cell, size.height));
  flame->setAnchorPoint(engine::Vec2(0, 0));
  flame->setPosition(Global::instance()->flamePoints[index]);
  batch->addChild(flame, 1);
  flameTimers[index] += dt;
  if (flameTimers[index] >= 0.1f) {
    // Keeps the rest of the time so the pace stays even: 0.08 plus a step of 0.05 moves one frame
    // and leaves 0.03. A call moves one frame at most, and a flame that is not drawn stands still.
    flameTimers[index] -= 0.1f;
    flameFrames[index] = (flameFrames[index] + 1) % 5;
  }
}

// --- The prop bar's menu --------------------------------------------------------------------

void GameLogic::enableMenu() {
  // The cast gives null both when there is no menu and when the child is not a layer, so the call
  // then does nothing.
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagPropBarMenu))) menu->setTouchEnabled(true);
}

void GameLogic::disEnableMenu() {
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagPropBarMenu))) menu->setTouchEnabled(false);
}

}  // namespace quvora
