#include "selection/Tollgate.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "framework/qvTexts.h"
#include "selection/ModelScene.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

using engine::Vec2;

namespace {

constexpr const char* kScrollSound = "tone/scroll.mp3";
constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kNumberFont = "fnt/tollgate1.fnt";
constexpr const char* kTipFont = "fnt/tollgate2.fnt";
constexpr const char* kLockedText = quvora::texts::kLevelLocked;
constexpr long kGoldShownAtMost = 1000000000;
constexpr int kLevelsPerSeason = 8;
constexpr Vec2 kNumberPos{74, 100};
constexpr Vec2 kCellLockPos{80, 100};
constexpr float kCellLockTurn = 8;
constexpr Vec2 kLockOffset{73, 100};
constexpr Vec2 kTipOffset{85, 50};
constexpr float kTipHeight = 25;
constexpr Vec2 kGuidePos{305, 315};
// The third cell of "tollgate_lock.png": the broken lock.
const engine::Rect kBrokenLock(224, 0, 112, 134);

}  // namespace

Tollgate::Tollgate() {
  if (game) game->tollgate = this;
  mallHost_.install();
}

Tollgate::~Tollgate() {
  if (game) Game::unregister(game->tollgate, this);
  if (cells) cells->removeAll();
}

Tollgate* Tollgate::create() { return engine::createWithInit(new Tollgate()); }

bool Tollgate::init() {
  if (!quvora::qvLayer::init()) return false;
  touchActive = false;
  cells = std::make_unique<engine::RefArray<engine::Sprite>>();
  Global* global = Global::instance();
  const engine::Size win = global->winSize;

  int level = game ? game->level : 1;
  if (level < 1 || level > kPassCount) {
    const int kept = std::clamp(level, 1, kPassCount);
    engine::log("level grid: level %d is no story level; the grid shows level %d", level, kept);
    level = kept;
    if (game) game->level = kept;
  }
  season_ = (level - 1) / kLevelsPerSeason;

  engine::Sprite* background = createViewImageSprite("signin_bg_new.png");
  background->setAnchorPoint(Vec2(0, 0));
  background->setPosition(Vec2(0, 0));
  addChild(background, 0);

  engine::Sprite* titleBar = createViewImageSprite("tollgate_title_bg.png");
  titleBar->setAnchorPoint(Vec2(0, 0));
  titleBar->setPosition(Vec2(0, win.height - kTitleBarHeight));
  addChild(titleBar, 0);
  engine::Sprite* title =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("tollgate_title.png"), 1, 4, season_));
  title->setAnchorPoint(Vec2(0.5f, 0.5f));
  title->setPosition(Vec2(400, 32.5f));
  titleBar->addChild(title, 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  addChild(menu, 1, kTagMenu);
  engine::Texture* backPicture = quvora::loadViewImage("back.png");
  const float b = backPicture ? backPicture->contentSize().height : 0;
  if (engine::MenuItem* back =
          createSheetMenuItem(this, &Tollgate::backSelectedCallback, 0, backPicture, 1, 1, 0, -1)) {
    back->setAnchorPoint(Vec2(0, 0));
    back->setPosition(Vec2(20, win.height - b - 3));
    menu->addChild(back, 1);
  }
  if (engine::MenuItem* mall = createSheetMenuItem(this, &Tollgate::gotomall, 0,
                                                   quvora::loadViewImage("game_setAndMall_btn.png"), 2, 1, 0, -1)) {
    mall->setAnchorPoint(Vec2(0, 0));
    mall->setPosition(Vec2(90, win.height - b - 3));
    menu->addChild(mall, 1);
  }

  engine::Sprite* goldIcon = createViewImageSprite("game_gold.png");
  goldIcon->setAnchorPoint(Vec2(0, 0));
  goldIcon->setPosition(Vec2(575, 430));
  addChild(goldIcon, 0);
  drawGold();

  drawGollgate();
  openLevels();
  tipShowing = false;
  setTouchEnabled(true);
  showGuide();
  return true;
}

void Tollgate::onEnter() { quvora::qvLayer::onEnter(); }

void Tollgate::update(float) { drawGold(); }

void Tollgate::registerWithTouchDispatcher() {
  // Whatever touch was tracked before the grid's touch went off, its end
  // never arrives.
  touchActive = false;
  drawGold();
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, 1, true);
}

void Tollgate::drawGold() {
  engine::Texture* digits = quvora::loadViewImage("digtal.png");
  if (!digits) return;
  const long gold = game ? std::min<long>(game->gold, kGoldShownAtMost) : 0;
  Global::showFigure(this, digits, Vec2(612, 460 - digits->contentSize().height), 13, gold, 3, 0, kTagGold, true, 1.0f,
                     1);
}

engine::Vec2 Tollgate::cellOrigin(int index) const {
  const engine::Size win = Global::instance()->winSize;
  const float w = cellSize_.width, h = cellSize_.height;
  const float g = (win.width - kColumns * w) / 5;
  const float s = (win.height - kTitleBarHeight - 2 * h) / 3 + h;
  const int c = index % kColumns, r = index / kColumns;
  return Vec2(g + c * (g + w), (win.height - kTitleBarHeight) - (r + 1) * s);
}

int Tollgate::cellAt(engine::Vec2 point) const {
  if (!cells) return -1;
  const Vec2 local = toLocal(point);
  for (std::size_t i = 0; i < cells->count(); ++i)
    if (cells->at(i)->boundingBox().containsPoint(local)) return static_cast<int>(i);
  return -1;
}

void Tollgate::drawGollgate() {
  engine::Texture* frame = quvora::loadViewImage("tollgate_frame_bg.png");
  cellSize_ = frame ? frame->contentSize() : engine::Size(0, 0);
  engine::Texture* mask = quvora::loadViewImage("tollgate_mask.png");
  engine::Texture* lock = quvora::loadViewImage("tollgate_lock.png");
  engine::Texture* star = quvora::loadViewImage("tollgate_star.png");
  const PassInfo* records = Global::instance()->passInfos;
  for (int i = 0; i < kCells; ++i) {
    const int n = season_ * kLevelsPerSeason + i + 1;
    const PassInfo& record = records[n - 1];
    engine::Sprite* cell = spriteOrPlaceholder(createWholeSprite(frame));
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setPosition(cellOrigin(i));
    addChild(cell, 0);
    cells->append(cell);

    const std::string number = quvora::utilStringFormat(2048, 0, n <= 9 ? "0%d" : "%d", n);
    engine::BitmapLabel* label = engine::BitmapLabel::create(number, kNumberFont);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(kNumberPos);
    cell->addChild(label, 0);

    if (record.unlocked == 0) {
      engine::Sprite* cover = spriteOrPlaceholder(createWholeSprite(mask));
      cover->setAnchorPoint(Vec2(0, 0));
      cover->setPosition(Vec2(0, 0));
      cell->addChild(cover, 0);
      engine::Sprite* padlock = spriteOrPlaceholder(createGridCellSprite(lock, 3, 1, 0));
      padlock->setRotation(kCellLockTurn);
      padlock->setAnchorPoint(Vec2(0.5f, 0.5f));
      padlock->setPosition(kCellLockPos);
      cell->addChild(padlock, 0);
    }
    const int stars = std::clamp(record.stars, 0, 3);
    for (int j = 0; j < stars; ++j) {
      engine::Sprite* s = spriteOrPlaceholder(createWholeSprite(star));
      s->setAnchorPoint(Vec2(0.5f, 0.5f));
      s->setPosition(Vec2(37 + 36 * j, 26));
      cell->addChild(s, 0);
    }
  }
}

void Tollgate::openLevels() {
  PassInfo* records = Global::instance()->passInfos;
  const int level = game ? game->level : 1;
  PassInfo& current = records[level - 1];
  const bool animate = current.unlocked && !current.opened && level > 1;
  // Every unlocked level of the season is opened here, not only the one
  // this grid was built for: a level unlocked while the grid was built for
  // another one would otherwise never count as opened.
  bool changed = false;
  for (int i = 0; i < kCells; ++i) {
    PassInfo& r = records[season_ * kLevelsPerSeason + i];
    if (r.unlocked && !r.opened) {
      r.opened = 1;
      changed = true;
    }
  }
  if (changed) FileUtil::instance()->savePassInfo(FileUtil::kPassFile, records, kPassCount);
  if (!animate) {
    lockAnimating = false;
    return;
  }

  const int k = (level - 1) % kLevelsPerSeason;
  lockPoint = cellOrigin(k) + kLockOffset;
  engine::Sprite* cover = createViewImageSprite("tollgate_mask.png");
  cover->setAnchorPoint(Vec2(0, 0));
  cover->setPosition(lockPoint - kLockOffset);
  addChild(cover, 0, kTagLockMask);
  engine::Texture* lockSheet = quvora::loadViewImage("tollgate_lock.png");
  engine::Sprite* lock = spriteOrPlaceholder(createGridCellSprite(lockSheet, 3, 1, 0));
  lock->setAnchorPoint(Vec2(0.5f, 0.5f));
  lock->setPosition(lockPoint);
  addChild(lock, 0);
  engine::Animation* shake = createGridAnimation(lockSheet, 3, 1, 0, 1, kLockFrameSeconds);
  engine::FiniteTimeAction* shaking =
      shake
          ? static_cast<engine::FiniteTimeAction*>(engine::Repeat::create(engine::Animate::create(shake), kLockShakes))
          : engine::DelayTime::create(2 * kLockFrameSeconds * kLockShakes);
  lock->runAction(engine::Sequence::create({shaking, engine::CallFuncN::create(this, &Tollgate::lockAnimateCallback)}));
}

void Tollgate::lockAnimateCallback(engine::Node* node) {
  auto* lock = dynamic_cast<engine::Sprite*>(node);
  if (!lock) return;
  lock->setTextureRect(kBrokenLock);
  lock->runAction(engine::Sequence::create({engine::DelayTime::create(kBrokenLockSeconds),
                                            engine::CallFuncN::create(this, &Tollgate::lockAnimateCallback_last)}));
}

void Tollgate::lockAnimateCallback_last(engine::Node* node) {
  if (node) node->removeFromParent(true);
  removeChildWithTag(kTagLockMask, true);
  lockAnimating = false;
}

void Tollgate::showGuide() {
  if (!game || !game->firstEntryTollgate || !Global::instance()->passInfos[1].unlocked) return;
  game->firstEntryTollgate = false;
  engine::SettingsStore::instance().setBool("firstEntryTollgate", false);
  engine::SettingsStore::instance().flush();
  engine::Sprite* spot = createViewImageSprite("guideMask.png");
  spot->setScale(30);
  spot->setAnchorPoint(Vec2(0.5f, 0.5f));
  spot->setPosition(kGuidePos);
  addChild(spot, 6);
  spot->runAction(engine::ScaleTo::create(0.4f, 3.0f));
}

// --- Taps ---------------------------------------------------------------------------

bool Tollgate::onTouchBegan(engine::Touch*) {
  if (touchActive) return false;
  touchActive = true;
  return true;
}

void Tollgate::onTouchCancelled(engine::Touch*) { touchActive = false; }

void Tollgate::onTouchEnded(engine::Touch* touch) {
  if (!touchActive) return;
  touchActive = false;
  const int i = cellAt(touch->getLocation());
  if (lockAnimating || i < 0) return;
  const int n = season_ * kLevelsPerSeason + i + 1;
  if (Global::instance()->passInfos[n - 1].unlocked) {
    engine::AudioEngine::instance().playEffect(kScrollSound);
    inputOn(false);
    chooseLevel(n);
    return;
  }
  if (tipShowing) return;
  tipShowing = true;
  engine::Node* tip = createTip(quvora::utilStringFormat(2048, 0, "%s", kLockedText));
  tip->setAnchorPoint(Vec2(0.5f, 0.5f));
  tip->setPosition(cellOrigin(i) + kTipOffset);
  addChild(tip, 0);
  tip->runAction(engine::Sequence::create({engine::DelayTime::create(kTipWaitSeconds),
                                           engine::MoveBy::create(kTipRiseSeconds, Vec2(0, 100)),
                                           engine::CallFuncN::create(this, &Tollgate::removeNode)}));
}

engine::Node* Tollgate::createTip(const std::string& text) {
  engine::Node* node = engine::Node::create();
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, kTipFont);
  label->setColor(engine::Rgb(0, 0, 0));
  const float width = label->getContentSize().width;
  node->setContentSize(engine::Size(width, kTipHeight));
  label->setAnchorPoint(Vec2(0.5f, 0));
  label->setPosition(Vec2(width / 2, kTipHeight / 2));
  node->addChild(label);
  return node;
}

void Tollgate::removeNode(engine::Node* node) {
  tipShowing = false;
  if (node) node->removeFromParent(true);
}

void Tollgate::inputOn(bool on) {
  setTouchEnabled(on);
  switchTouch(childWithTag(kTagMenu), on);
}

void Tollgate::chooseLevel(int level) {
  if (game) game->level = level;
  auto* scene = dynamic_cast<quvora::qvScene*>(getParent());
  if (quvora::qvScreens::has("SelectWeapon")) {
    if (auto* choice = quvora::qvScreens::create<quvora::qvLayer>("SelectWeapon", {.level = level})) {
      if (scene) scene->addChild(choice, 1);
      removeAllTimers();
      stopFrameUpdate();
      return;
    }
  }
  // Without the weapon choice the level starts with the weapon in hand.
  const char* next = quvora::qvScreens::has("LoadingScene") ? "LoadingScene" : "GameScene";
  engine::log("level grid: no weapon choice; level %d starts through \"%s\"", level, next);
  quvora::qvScene* battle = quvora::qvScreens::create<quvora::qvScene>(next, {.level = level});
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  if (!battle || !stage) {
    engine::log(engine::LogLevel::kError, "level grid: level %d could not be started; staying on the grid", level);
    inputOn(true);
    return;
  }
  removeAllTimers();
  stopFrameUpdate();
  stage->relpaceScene(scene, battle);
}

// --- Buttons ------------------------------------------------------------------------

void Tollgate::backSelectedCallback(engine::Ref*) {
  stopFrameUpdate();
  engine::AudioEngine::instance().playEffect(kButtonSound);
  inputOn(false);
  const int level = game ? game->level : 0;
  if (game) game->level = 0;
  auto* scene = dynamic_cast<quvora::qvScene*>(getParent());
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  ModelScene* picker = ModelScene::create();
  if (!picker || !stage) {
    engine::log(engine::LogLevel::kError, "level grid: the season picker could not be opened; staying on the grid");
    if (game) game->level = level;
    inputOn(true);
    return;
  }
  stage->relpaceScene(scene, picker);
}

void Tollgate::gotomall(engine::Ref*) {
  stopFrameUpdate();
  if (!game) return;
  const int opener = game->screenId;
  game->screenId = kMallCode;
  engine::AudioEngine::instance().playEffect(kButtonSound);
  engine::SpriteFrameCache::instance().addList(quvora::viewImagePath("mallTexture.plist"),
                                               quvora::viewImagePath("mallTexture.png"));
  quvora::qvLayer* mall = quvora::qvScreens::create<quvora::qvLayer>("Mall", {.code = kMallCode});
  if (!mall) {
    engine::log(engine::LogLevel::kError, "level grid: the mall could not be opened; staying on the grid");
    game->screenId = opener;
    return;
  }
  mallHost_.disEnableMenu();
  addChild(mall, 2);
}
