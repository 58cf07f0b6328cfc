#include "selection/StroyLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/actions/action.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "selection/StoryTopBar.h"
#include "selection/TollScene.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kScrollSound = "tone/scroll.mp3";
constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kCards[StroyLayer::kSeasons] = {"map_cspring.png", "map_csummer.png", "map_cautumn.png",
                                                      "map_cwinter.png"};
constexpr long kGoldShownAtMost = 1000000000;

// The picker, in the design's 800x480. The arrows sit 9 pt in from the
// sides halfway up (their picture's size is taken off where they are placed). The season cards and
// their badges are on the pages, one 800-pt page a season; these are the
// first page's places.
constexpr Placement kLayout[] = {
    {"background", "signin_bg_new.png", {0, 0}, {0, 0}, 0},
    quvora::kStoryBackButton,
    quvora::kStoryMallButton,
    quvora::kStoryGoldIcon,
    quvora::kStoryGoldDigits,
    {"left arrow", "comm_icon_dir.png", {0, 0}, {9, 240}, 0, StroyLayer::kTagLeftArrow},
    {"right arrow", "comm_icon_dir.png", {0, 0}, {800 - 9, 240}, 0, StroyLayer::kTagRightArrow},
    // Centred, its top 100 pt under the top edge.
    {"season card", nullptr, {0, 0}, {400, 480 - 100}, 0},
    {"season badge", "story_prize.png", {0.5f, 0.5f}, {156, 352}, 0},
    {"season title", "title_season.png", {0, 0}, {288, 385}, 0, StroyLayer::kTagTitle},
};
static_assert(layoutRow(kLayout, "back button").tag == StroyLayer::kTagBack &&
              layoutRow(kLayout, "mall button").tag == StroyLayer::kTagMall &&
              layoutRow(kLayout, "gold digits").tag == StroyLayer::kTagGold);
constexpr float kBadgeScale = 0.6f;
// A new badge pops: down to 0.4 and back to its size.
constexpr float kBadgePopSeconds = 0.2f, kBadgeBackSeconds = 0.15f;
// The passed season's card swings 10 pt right and back before the pages move on.
constexpr float kSwing = 10;
constexpr float kSwingSeconds = 0.2f;
constexpr float kSwingRestSeconds = 0.5f;
constexpr float kNextSeasonSeconds = 1.0f;

// The card menu lives inside the scroll layer and gets its touches only from
// it. Switching its touch on again (as the mall does when it closes) must not
// register it on its own: it would then take every touch that starts on a
// card and the pages could no longer be dragged from there.
class SeasonCardMenu : public quvora::qvMenu {
 public:
  static SeasonCardMenu* create() {
    // A menu that fails to start goes with the frame's pool.
    auto* m = engine::makeAutoreleased<SeasonCardMenu>();
    return m->initWithPriority(-128) ? m : nullptr;
  }
  void registerWithTouchDispatcher() override {
    auto* scroll = dynamic_cast<quvora::qvScrollLayer*>(getParent());
    if (scroll && scroll->getInnerTouch() == this) return;
    quvora::qvMenu::registerWithTouchDispatcher();
  }
};

// A picture that cannot be loaded counts as 0 by 0, so the layout sums still work without a null
// check at each caller.
engine::Size imageSize(const char* name) {
  engine::Texture* t = quvora::loadViewImage(name);
  return t ? t->contentSize() : engine::Size(0, 0);
}

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }

// The spelling is part of the saved data: with another key the stored passes would not be found,
// and their sequences would play again. The season counts from 0.
std::string passKey(int season) { return quvora::utilStringFormat(2048, 0, "seaon_pass_%d", season); }

}  // namespace

// --- Page mark ----------------------------------------------------------------------

LobbyPageMarkx* LobbyPageMarkx::create() { return engine::createWithInit(new LobbyPageMarkx()); }

bool LobbyPageMarkx::init() {
  if (!quvora::qvLayer::init()) return false;
  setKeysEnabled(false);
  return true;
}

// The reported count and index are ignored in favour of the position. Passing false leaves the
// arrows' enabled state alone, so a report during the pass sequence cannot switch them on early.
void LobbyPageMarkx::setPageIndex(int, int) { StroyLayer::refreshPage(scrollLayer, false); }

// --- Picker -------------------------------------------------------------------------

StroyLayer::StroyLayer() {
  if (game) game->stroyLayer = this;
  mallHost_.install();
}

StroyLayer::~StroyLayer() {
  if (game) Game::unregister(game->stroyLayer, this);
}

StroyLayer* StroyLayer::create() { return engine::createWithInit(new StroyLayer()); }

bool StroyLayer::init() {
  if (!quvora::qvLayer::init()) return false;
  const engine::Size win = Global::instance()->winSize;

  constexpr const Placement& background = layoutRow(kLayout, "background");
  quvora::place(this, createViewImageSprite(background.picture), background);

  quvora::qvMenu* top = quvora::qvMenu::create(-128);
  addChild(top, 1, kTagTopMenu);
  const float hb = imageSize("back.png").height;
  constexpr const Placement& backRow = layoutRow(kLayout, "back button");
  if (engine::MenuItem* back = createSheetMenuItem(this, &StroyLayer::backSelectedCallback, kTagBack,
                                                   quvora::loadViewImage(backRow.picture), 1, 1, 0, -1))
    quvora::place(top, back, backRow, Vec2(backRow.pos.x, backRow.pos.y - hb));
  constexpr const Placement& mallRow = layoutRow(kLayout, "mall button");
  if (engine::MenuItem* mall = createSheetMenuItem(this, &StroyLayer::gotomall, kTagMall,
                                                   quvora::loadViewImage(mallRow.picture), 2, 1, 0, -1))
    quvora::place(top, mall, mallRow, Vec2(mallRow.pos.x, mallRow.pos.y - hb));

  constexpr const Placement& goldIcon = layoutRow(kLayout, "gold icon");
  quvora::place(this, createViewImageSprite(goldIcon.picture), goldIcon);
  drawGold();

  // The arrow picture points left; the right arrow is its mirror image.
  engine::Sprite* images[4];
  for (int i = 0; i < 4; ++i) {
    images[i] = createViewImageSprite("comm_icon_dir.png");
    if (i % 2 == 1) images[i]->setColor(kPressedTint);
    if (i >= 2) images[i]->setFlippedX(true);
  }
  const engine::Size arrow = imageSize("comm_icon_dir.png");
  leftArrow = engine::TwoImageMenuItem::create(images[0], images[1], this, &StroyLayer::menuCallback);
  rightArrow = engine::TwoImageMenuItem::create(images[2], images[3], this, &StroyLayer::menuCallback);
  if (leftArrow) {
    constexpr const Placement& row = layoutRow(kLayout, "left arrow");
    quvora::place(top, leftArrow, row, Vec2(row.pos.x, row.pos.y - arrow.height / 2));
  }
  if (rightArrow) {
    constexpr const Placement& row = layoutRow(kLayout, "right arrow");
    quvora::place(top, rightArrow, row, Vec2(row.pos.x - arrow.width, row.pos.y - arrow.height / 2));
  }

  scrollLayer = quvora::qvScrollLayer::create();
  if (!scrollLayer) {
    engine::log(engine::LogLevel::kError, "season picker: the pages could not be built");
    return true;
  }
  scrollLayer->setTouchPriority(-127);
  drawInfterface();
  scrollLayer->setViewRect(engine::Rect(0, 0, win.width, win.height));
  scrollLayer->setScrollDirection(1);
  scrollLayer->setStayRadixX(win.width);
  if (LobbyPageMarkx* mark = LobbyPageMarkx::create()) {
    mark->scrollLayer = scrollLayer;
    scrollLayer->setPageMark(mark);
  }
  addChild(scrollLayer, 1);
  if (scrollLayer->getPageMark()) addChild(scrollLayer->getPageMark(), 1);
  scrollLayer->setFullRect(engine::Rect(0, 0, kSeasons * win.width, win.height));
  scrollLayer->updatePageMark();

  seasonPassCheck();
  return true;
}

void StroyLayer::onEnter() { quvora::qvLayer::onEnter(); }

void StroyLayer::update(float) { drawGold(); }

void StroyLayer::registerWithTouchDispatcher() {
  drawGold();
  quvora::qvLayer::registerWithTouchDispatcher();
}

void StroyLayer::drawGold() {
  engine::Texture* digits = quvora::loadViewImage("digtal.png");
  if (!digits) return;
  const long gold = game ? std::min<long>(game->gold, kGoldShownAtMost) : 0;
  constexpr const Placement& row = layoutRow(kLayout, "gold digits");
  Global::showFigure(this, digits, Vec2(row.pos.x, row.pos.y - digits->contentSize().height), 13, gold, 3, row.z,
                     row.tag, true, 1.0f, 1);
}

int StroyLayer::badgeCell(int season) {
  const PassInfo* records = Global::instance()->passInfos;
  // Missing records or a season outside 0..3 count as not complete and give cell 1.
  if (!records || season < 0 || season >= kSeasons) return 1;
  // The records lie in level order, eight to a season: season 2 reads records 16 to 23. One level
  // without three stars decides the result.
  for (int i = 0; i < kLevelsPerSeason; ++i)
    if (records[season * kLevelsPerSeason + i].stars != 3) return 1;
  return 0;
}

void StroyLayer::drawInfterface() {
  const engine::Size win = Global::instance()->winSize;
  SeasonCardMenu* cards = SeasonCardMenu::create();
  if (!cards) return;
  scrollLayer->addChild(cards, 0, kTagCardMenu);
  scrollLayer->addInnerTouch(cards);
  // Every card is placed with the spring card's size.
  const engine::Size card = imageSize(kCards[0]);
  constexpr const Placement& cardRow = layoutRow(kLayout, "season card");
  for (int i = 0; i < kSeasons; ++i) {
    engine::MenuItem* item =
        createSheetMenuItem(this, &StroyLayer::menuCallback, i, quvora::loadViewImage(kCards[i]), 1, 1, 0, 0);
    if (!item) continue;
    quvora::place(cards, item, cardRow,
                  Vec2(cardRow.pos.x - card.width / 2 + i * win.width, cardRow.pos.y - card.height));
  }
  constexpr const Placement& badgeRow = layoutRow(kLayout, "season badge");
  for (int i = 0; i < kSeasons; ++i) {
    if (!store().getBool(passKey(i), false)) continue;
    engine::Sprite* badge = createGridCellSprite(quvora::loadViewImage(badgeRow.picture), 2, 1, badgeCell(i));
    if (!badge) continue;
    badge->setScale(kBadgeScale);
    quvora::place(scrollLayer, badge, badgeRow, Vec2(i * win.width, 0) + badgeRow.pos);
  }
}

int StroyLayer::pageOf(float x, float width) {
  if (width <= 0) return 0;
  // Pages to the right have negative x, and trunc drops the part of a page: with width 800, x =
  // -1600 gives n = -2 and page 2, and x = -2399 is still page 2. An x of +800 gives -1, which the
  // title's tap refuses.
  const int n = static_cast<int>(std::trunc(x / width));
  return -(n % kSeasons);
}

void StroyLayer::refreshPage(quvora::qvScrollLayer* scroll, bool fromArrow) {
  if (!scroll || !game) return;
  const int page = pageOf(scroll->getPositionX(), Global::instance()->winSize.width);
  game->seasonPage = page;
  StroyLayer* picker = game->stroyLayer;
  if (picker) {
    if (picker->childWithTag(kTagTitleMenu)) picker->removeChildWithTag(kTagTitleMenu, true);
    quvora::qvMenu* titles = quvora::qvMenu::create(-128);
    picker->addChild(titles, 0, kTagTitleMenu);
    constexpr const Placement& row = layoutRow(kLayout, "season title");
    if (engine::MenuItem* title = createSheetMenuItem(picker, &StroyLayer::backSelectedCallback, kTagTitle,
                                                      quvora::loadViewImage(row.picture), 1, 4, page, page))
      quvora::place(titles, title, row);
  }
  auto* owner = dynamic_cast<StroyLayer*>(scroll->getParent());
  if (fromArrow && owner) {
    if (owner->leftArrow && !owner->leftArrow->isEnabled()) owner->leftArrow->setEnabled(true);
    if (owner->rightArrow && !owner->rightArrow->isEnabled()) owner->rightArrow->setEnabled(true);
  }
  if (owner) owner->dirKeyHide(page);
}

void StroyLayer::dirKeyHide(int page) {
  // Hides the arrow that would lead past the first or the last season. Visibility is separate from
  // the enabled state, which the arrow moves and the pass sequence use.
  if (leftArrow) leftArrow->setVisible(page != 0);
  if (rightArrow) rightArrow->setVisible(page != kSeasons - 1);
}

// --- Season pass --------------------------------------------------------------------

void StroyLayer::seasonPassCheck() {
  const int level = game ? game->level : 0;
  if (level <= 0 || level % kLevelsPerSeason != 0 || level > kPassCount) return;
  const int k = level / kLevelsPerSeason - 1;
  if (store().getBool(passKey(k), false)) return;
  store().setBool(passKey(k), true);
  store().flush();
  const int cell = badgeCell((level - 1) / kLevelsPerSeason);
  // The arrows and the drag stay off until the sequence has put the pages
  // where it ends: an arrow move or a drag on top of it could leave the pages
  // past the last season or between two.
  passSequence_ = true;
  if (leftArrow) leftArrow->setEnabled(false);
  if (rightArrow) rightArrow->setEnabled(false);
  updatePageDrag();
  const Vec2 from = scrollLayer->getPosition();
  Global::moveToObject2(this, scrollLayer, &StroyLayer::moveSrollLayerCallback,
                        reinterpret_cast<void*>(static_cast<intptr_t>(cell)),
                        static_cast<float>(level / kLevelsPerSeason) * 0.1f, from, pagePosition(k));
}

void StroyLayer::moveSrollLayerCallback(engine::Node* node, void* data) {
  auto* scroll = dynamic_cast<quvora::qvScrollLayer*>(node);
  if (!scroll || !game) return;
  const int cell = static_cast<int>(reinterpret_cast<intptr_t>(data));
  const int k = game->level / kLevelsPerSeason - 1;
  constexpr const Placement& row = layoutRow(kLayout, "season badge");
  if (engine::Sprite* badge = createGridCellSprite(quvora::loadViewImage(row.picture), 2, 1, cell)) {
    quvora::place(scroll, badge, row, Vec2(k * Global::instance()->winSize.width, 0) + row.pos);
    badge->runAction(engine::Sequence::create({engine::ScaleTo::create(kBadgePopSeconds, 0.4f),
                                               engine::ScaleTo::create(kBadgeBackSeconds, kBadgeScale),
                                               engine::CallFuncN::create(this, &StroyLayer::swingSrollLayerCallback)}));
  } else {
    swingSrollLayerCallback(nullptr);
  }
  refreshPage(scroll, false);
}

void StroyLayer::swingSrollLayerCallback(engine::Node*) {
  if (!game || !scrollLayer) return;
  const bool goesOn = quvora::seasonOf(game->level) < quvora::kSeasons - 1;
  engine::Node* cards = scrollLayer->childWithTag(kTagCardMenu);
  auto* card =
      cards ? dynamic_cast<engine::TwoImageMenuItem*>(cards->childWithTag(quvora::seasonOf(game->level - 1))) : nullptr;
  engine::Node* picture = card ? card->getNormalImage() : nullptr;
  if (!picture) {
    if (goesOn)
      moveSrollLayerCallback2(nullptr);
    else
      endPassSequence(nullptr);
    return;
  }
  engine::FiniteTimeAction* next = goesOn ? engine::CallFuncN::create(this, &StroyLayer::moveSrollLayerCallback2)
                                          : engine::CallFuncN::create(this, &StroyLayer::endPassSequence);
  picture->runAction(engine::Sequence::create({engine::MoveBy::create(kSwingSeconds, Vec2(kSwing, 0)),
                                               engine::MoveBy::create(kSwingSeconds, Vec2(-kSwing, 0)),
                                               engine::DelayTime::create(goesOn ? kSwingRestSeconds : 0.0f), next}));
}

void StroyLayer::moveSrollLayerCallback2(engine::Node*) {
  if (!scrollLayer || !game) return;
  // To the next season's page itself, wherever the pages stand now.
  const int next = std::clamp(game->level / kLevelsPerSeason, 0, kSeasons - 1);
  Global::moveToObject(this, scrollLayer, &StroyLayer::moveSrollLayerCallback3, kNextSeasonSeconds,
                       scrollLayer->getPosition(), pagePosition(next));
}

void StroyLayer::moveSrollLayerCallback3(engine::Node* node) {
  // The title and the arrows' visibility are brought up to date before the arrows can be tapped
  // again.
  refreshPage(dynamic_cast<quvora::qvScrollLayer*>(node), false);
  endPassSequence(node);
}

void StroyLayer::endPassSequence(engine::Node*) {
  passSequence_ = false;
  if (leftArrow) leftArrow->setEnabled(true);
  if (rightArrow) rightArrow->setEnabled(true);
  updatePageDrag();
}

Vec2 StroyLayer::pagePosition(int page) const {
  const float y = scrollLayer ? scrollLayer->getPositionY() : 0;
  return Vec2(-static_cast<float>(page) * Global::instance()->winSize.width, y);
}

void StroyLayer::updatePageDrag() {
  if (scrollLayer) scrollLayer->setTouchEnabled(!passSequence_ && !panelOpen_);
}

void StroyLayer::panelOpened() {
  panelOpen_ = true;
  allTouchOff();
  setTouchEnabled(false);
}

void StroyLayer::panelClosed() {
  panelOpen_ = false;
  enableMenu();
  setTouchEnabled(true);
  updatePageDrag();
}

// --- Buttons ------------------------------------------------------------------------

void StroyLayer::switchMenu(int tag, engine::Node* parent, bool on) {
  // The parent is null for the card menu when the pages could not be built.
  if (parent) switchTouch(parent->childWithTag(tag), on);
}

void StroyLayer::enableMenu() {
  switchMenu(kTagTopMenu, this, true);
  switchMenu(kTagCardMenu, scrollLayer, true);
  switchMenu(kTagTitleMenu, this, true);
}

void StroyLayer::disEnableMenu() {
  switchMenu(kTagTopMenu, this, false);
  switchMenu(kTagCardMenu, scrollLayer, false);
  switchMenu(kTagTitleMenu, this, false);
}

// enableMenu() undoes only the menus' part of this; whoever stays on the picker afterwards must
// also switch the scroll layer's touch back on.
void StroyLayer::allTouchOff() {
  disEnableMenu();
  if (scrollLayer) scrollLayer->setTouchEnabled(false);
}

void StroyLayer::openGrid(int level) {
  removeAllTimers();
  stopFrameUpdate();
  if (game) game->level = level;
  auto* own = dynamic_cast<quvora::qvScene*>(getParent());
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  TollScene* grid = TollScene::create();
  if (!grid || !stage) {
    engine::log(engine::LogLevel::kError, "season picker: the level grid could not be opened; staying on the picker");
    enableMenu();
    updatePageDrag();
    return;
  }
  stage->relpaceScene(own, grid);
}

void StroyLayer::menuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItem*>(sender);
  if (!item) return;
  engine::AudioEngine::instance().playEffect(kScrollSound);
  const int tag = item->getTag();
  // Cards and arrows share this callback; card tags are the seasons 0..3, well clear of 201 and
  // 202. Card 2 opens level 8 * 2 + 1 = 17.
  if (tag >= 0 && tag < kSeasons) {
    allTouchOff();
    openGrid(kLevelsPerSeason * tag + 1);
    return;
  }
  if ((tag != kTagLeftArrow && tag != kTagRightArrow) || !scrollLayer) return;
  // Disabled until moveCallback() runs, because a second tap during the move would add another
  // whole page to it. The left arrow moves the pages right, towards page 0.
  item->setEnabled(false);
  const float width = Global::instance()->winSize.width;
  scrollLayer->runAction(engine::Sequence::create(
      {engine::MoveBy::create(kArrowMoveSeconds, Vec2(tag == kTagLeftArrow ? width : -width, 0)),
       engine::CallFuncN::create(this, &StroyLayer::moveCallback)}));
}

void StroyLayer::moveCallback(engine::Node*) { refreshPage(scrollLayer, true); }

void StroyLayer::backSelectedCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::MenuItem*>(sender);
  if (!item) return;
  engine::AudioEngine::instance().playEffect(kButtonSound);
  if (item->getTag() == kTagBack) {
    stopFrameUpdate();
    allTouchOff();
    auto* own = dynamic_cast<quvora::qvScene*>(getParent());
    quvora::qvStage* stage = quvora::qvStage::sharedInstance();
    quvora::qvScene* menu = quvora::qvScreens::create<quvora::qvScene>("EntryScene");
    if (!menu || !stage) {
      engine::log(engine::LogLevel::kError, "season picker: the main menu could not be opened; staying on the picker");
      enableMenu();
      if (scrollLayer) scrollLayer->setTouchEnabled(true);
      return;
    }
    stage->relpaceScene(own, menu);
    return;
  }
  if (item->getTag() != kTagTitle || !game) return;
  removeAllTimers();
  stopFrameUpdate();
  allTouchOff();
  const int page = game->seasonPage;
  if (page < 0 || page >= kSeasons) {
    engine::log("season picker: page %d has no season; staying on the picker", page);
    enableMenu();
    updatePageDrag();
    return;
  }
  openGrid(kLevelsPerSeason * page + 1);
}

void StroyLayer::gotomall(engine::Ref* sender) {
  stopFrameUpdate();
  engine::AudioEngine::instance().playEffect(kButtonSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || item->getTag() != kTagMall || !game) return;
  const int opener = game->screenId;
  game->screenId = kMallCode;
  engine::SpriteFrameCache::instance().addList(quvora::viewImagePath("mallTexture.plist"),
                                               quvora::viewImagePath("mallTexture.png"));
  quvora::qvLayer* mall = quvora::qvScreens::create<quvora::qvLayer>("Mall", {.code = kMallCode});
  if (!mall) {
    engine::log(engine::LogLevel::kError, "season picker: the mall could not be opened; staying on the picker");
    game->screenId = opener;
    return;
  }
  mallHost_.disEnableMenu();
  addChild(mall, 2);
}

}  // namespace quvora
