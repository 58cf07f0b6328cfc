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
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "framework/qvTexts.h"
#include "selection/ModelScene.h"
#include "selection/StoryTopBar.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kScrollSound = "tone/scroll.mp3";
constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kNumberFont = "fnt/tollgate1.fnt";
constexpr const char* kTipFont = "fnt/tollgate2.fnt";
constexpr const char* kLockedText = quvora::texts::kLevelLocked;
constexpr long kGoldShownAtMost = 1000000000;

// The grid, in the design's 800x480. The eight cells stand in two rows of
// four under the title bar with even gaps (cellOrigin()); what a cell holds
// is placed on it, the lock's animation and the locked tip over it, from
// its bottom left.
constexpr Placement kLayout[] = {
    {"background", "signin_bg_new.png", {0, 0}, {0, 0}, 0},
    {"title bar", "tollgate_title_bg.png", {0, 0}, {0, 480 - Tollgate::kTitleBarHeight}, 0},
    {"title", "tollgate_title.png", {0.5f, 0.5f}, {400, 32.5f}, 0},  // on the bar
    quvora::kStoryBackButton,
    quvora::kStoryMallButton,
    quvora::kStoryGoldIcon,
    quvora::kStoryGoldDigits,
    {"cell", "tollgate_frame_bg.png", {0, 0}, {0, 0}, 0},
    // On the cell.
    {"cell number", nullptr, {0.5f, 0.5f}, {74, 100}, 0},
    {"cell cover", "tollgate_mask.png", {0, 0}, {0, 0}, 0},
    {"cell lock", "tollgate_lock.png", {0.5f, 0.5f}, {80, 100}, 0},
    {"cell star", "tollgate_star.png", {0.5f, 0.5f}, {37, 26}, 0},  // the first; kStarPitch apart
    // Over the cell whose level was just unlocked, and over a locked one tapped.
    {"breaking cover", "tollgate_mask.png", {0, 0}, {0, 0}, 0, Tollgate::kTagLockMask},
    {"breaking lock", "tollgate_lock.png", {0.5f, 0.5f}, {73, 100}, 0},
    {"locked tip", nullptr, {0.5f, 0.5f}, {85, 50}, 0},
    // The first visit's spotlight on the second level's cell.
    {"guide spot", "guideMask.png", {0.5f, 0.5f}, {305, 315}, 6},
};
static_assert(layoutRow(kLayout, "gold digits").tag == Tollgate::kTagGold);
constexpr float kStarPitch = 36;
constexpr float kCellLockTurn = 8;
constexpr float kTipHeight = 25;
constexpr float kTipRise = 100;
// The spotlight closes from 30 times its size to 3.
constexpr float kGuideFromScale = 30, kGuideToScale = 3, kGuideSeconds = 0.4f;
// The third cell of "tollgate_lock.png": the broken lock.
const engine::Rect kBrokenLock(224, 0, 112, 134);

}  // namespace

Tollgate::Tollgate() {
  if (game) game->tollgate = this;
  mallHost_.install();
}

Tollgate::~Tollgate() {
  if (game) Game::unregister(game->tollgate, this);
  // The array is still null when the base init failed, hence the test.
  if (cells) cells->removeAll();
}

Tollgate* Tollgate::create() { return engine::createWithInit(new Tollgate()); }

bool Tollgate::init() {
  if (!quvora::qvLayer::init()) return false;
  touchActive = false;
  cells = std::make_unique<engine::RefArray<engine::Sprite>>();

  int level = game ? game->level : 1;
  if (level < 1 || level > kPassCount) {
    const int kept = std::clamp(level, 1, kPassCount);
    engine::log("level grid: level %d is no story level; the grid shows level %d", level, kept);
    level = kept;
    if (game) game->level = kept;
  }
  season_ = (level - 1) / kLevelsPerSeason;

  constexpr const Placement& background = layoutRow(kLayout, "background");
  quvora::place(this, createViewImageSprite(background.picture), background);

  constexpr const Placement& titleBarRow = layoutRow(kLayout, "title bar");
  engine::Sprite* titleBar = quvora::place(this, createViewImageSprite(titleBarRow.picture), titleBarRow);
  constexpr const Placement& title = layoutRow(kLayout, "title");
  quvora::place(titleBar,
                spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage(title.picture), 1, 4, season_)), title);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  addChild(menu, 1, kTagMenu);
  constexpr const Placement& backRow = layoutRow(kLayout, "back button");
  engine::Texture* backPicture = quvora::loadViewImage(backRow.picture);
  const float b = backPicture ? backPicture->contentSize().height : 0;
  if (engine::MenuItem* back =
          createSheetMenuItem(this, &Tollgate::backSelectedCallback, backRow.tag, backPicture, 1, 1, 0, -1))
    quvora::place(menu, back, backRow, Vec2(backRow.pos.x, backRow.pos.y - b));
  constexpr const Placement& mallRow = layoutRow(kLayout, "mall button");
  if (engine::MenuItem* mall = createSheetMenuItem(this, &Tollgate::gotomall, mallRow.tag,
                                                   quvora::loadViewImage(mallRow.picture), 2, 1, 0, -1))
    quvora::place(menu, mall, mallRow, Vec2(mallRow.pos.x, mallRow.pos.y - b));

  constexpr const Placement& goldIcon = layoutRow(kLayout, "gold icon");
  quvora::place(this, createViewImageSprite(goldIcon.picture), goldIcon);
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
  constexpr const Placement& row = layoutRow(kLayout, "gold digits");
  Global::showFigure(this, digits, Vec2(row.pos.x, row.pos.y - digits->contentSize().height), 13, gold, 3, row.z,
                     row.tag, true, 1.0f, 1);
}

// Gives positions in the layer's coordinates, with row 0 at the top and equal gaps around and
// between the cells. For a window of 800 by 480 and cells of 170 by 155, g is (800 - 680) / 5 = 24
// and s is (415 - 310) / 3 + 155 = 190, so cell 5 (column 1, row 1) lies at x = 24 + 194 = 218 and
// y = 415 - 380 = 35.
engine::Vec2 Tollgate::cellOrigin(int index) const {
  const engine::Size win = Global::instance()->winSize;
  const float w = cellSize_.width, h = cellSize_.height;
  // The divisors 5 and 3 are one more than the numbers of columns and rows, since there is a gap
  // on both outer sides too. They have to follow a change of kColumns or of the row count.
  const float g = (win.width - kColumns * w) / 5;
  const float s = (win.height - kTitleBarHeight - 2 * h) / 3 + h;
  const int c = index % kColumns, r = index / kColumns;
  return Vec2(g + c * (g + w), (win.height - kTitleBarHeight) - (r + 1) * s);
}

int Tollgate::cellAt(engine::Vec2 point) const {
  if (!cells) return -1;
  // The cells are children of this layer, so the point is brought into the layer's coordinates
  // before it is compared with their boxes. A point in a gap between cells ends in -1.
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
    engine::Sprite* cell =
        quvora::place(this, spriteOrPlaceholder(createWholeSprite(frame)), layoutRow(kLayout, "cell"), cellOrigin(i));
    cells->append(cell);

    const std::string number = quvora::utilStringFormat(2048, 0, n <= 9 ? "0%d" : "%d", n);
    quvora::place(cell, engine::BitmapLabel::create(number, kNumberFont), layoutRow(kLayout, "cell number"));

    if (record.unlocked == 0) {
      quvora::place(cell, spriteOrPlaceholder(createWholeSprite(mask)), layoutRow(kLayout, "cell cover"));
      engine::Sprite* padlock = spriteOrPlaceholder(createGridCellSprite(lock, 3, 1, 0));
      padlock->setRotation(kCellLockTurn);
      quvora::place(cell, padlock, layoutRow(kLayout, "cell lock"));
    }
    const int stars = std::clamp(record.stars, 0, 3);
    constexpr const Placement& starRow = layoutRow(kLayout, "cell star");
    for (int j = 0; j < stars; ++j)
      quvora::place(cell, spriteOrPlaceholder(createWholeSprite(star)), starRow,
                    Vec2(starRow.pos.x + kStarPitch * j, starRow.pos.y));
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
  constexpr const Placement& coverRow = layoutRow(kLayout, "breaking cover");
  constexpr const Placement& lockRow = layoutRow(kLayout, "breaking lock");
  lockPoint = cellOrigin(k) + lockRow.pos;
  quvora::place(this, createViewImageSprite(coverRow.picture), coverRow, lockPoint - lockRow.pos + coverRow.pos);
  engine::Texture* lockSheet = quvora::loadViewImage(lockRow.picture);
  engine::Sprite* lock =
      quvora::place(this, spriteOrPlaceholder(createGridCellSprite(lockSheet, 3, 1, 0)), lockRow, lockPoint);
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
  // The shaking frames come from dividing the sheet 3 by 1, but this rectangle is fixed: its x of
  // 224 is two cell widths of 112. A lock sheet of another size needs a new kBrokenLock.
  lock->setTextureRect(kBrokenLock);
  lock->runAction(engine::Sequence::create({engine::DelayTime::create(kBrokenLockSeconds),
                                            engine::CallFuncN::create(this, &Tollgate::lockAnimateCallback_last)}));
}

// Last step of the chain that openLevels starts: it removes the lock and its cover, then lets the
// cells take taps again.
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
  constexpr const Placement& row = layoutRow(kLayout, "guide spot");
  engine::Sprite* spot = createViewImageSprite(row.picture);
  spot->setScale(kGuideFromScale);
  quvora::place(this, spot, row);
  spot->runAction(engine::ScaleTo::create(kGuideSeconds, kGuideToScale));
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
  constexpr const Placement& row = layoutRow(kLayout, "locked tip");
  engine::Node* tip = quvora::place(this, createTip(quvora::utilStringFormat(2048, 0, "%s", kLockedText)), row,
                                    cellOrigin(i) + row.pos);
  tip->runAction(engine::Sequence::create({engine::DelayTime::create(kTipWaitSeconds),
                                           engine::MoveBy::create(kTipRiseSeconds, Vec2(0, kTipRise)),
                                           engine::CallFuncN::create(this, &Tollgate::removeNode)}));
}

engine::Node* Tollgate::createTip(const std::string& text) {
  engine::Node* node = engine::Node::create();
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, kTipFont);
  label->setColor(engine::Rgb(0, 0, 0));
  const float width = label->getContentSize().width;
  // The node takes the width of its label, so the centre anchor set by the caller centres the text
  // on the chosen point.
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

// The layer and its menu take touches separately, so both have to be switched together.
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

}  // namespace quvora
