#include "extras/SigninLayer.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layer.h"
#include "engine/text/bitmap_label.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvTexts.h"
#include "state/Purse.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kFontCards = SigninLayer::kFonts[0];
constexpr const char* kFontPopup = SigninLayer::kFonts[1];
constexpr const char* kFontLines = SigninLayer::kFonts[2];

// The page, in the design's 800x480. The arrows sit 3 pt in from the sides,
// halfway up (their picture's size is taken off where they are placed); the
// card strip's cards are 140 pt apart, the first one 50 pt in.
constexpr Placement kLayout[] = {
    {"background", "signin_bg_new.png", {0, 0}, {0, 0}, 0},
    {"title", "signin_title.png", {0.5f, 0.5f}, {400, 400}, 0},
    {"claim button", "signin_btn.png", {0.5f, 0.5f}, {400, 45}, 0, SigninLayer::kTagClaim},
    {"left arrow", "comm_icon_dir.png", {0, 0}, {3, 240}, 1, SigninLayer::kTagLeftArrow},
    {"right arrow", "comm_icon_dir.png", {0, 0}, {800 - 3, 240}, 1, SigninLayer::kTagRightArrow},
    {"today's glow", "signin_effect.png", {0, 0}, {50, 480 - 318}, 1},
    {"dim", nullptr, {0.5f, 0.5f}, {0, 0}, 3, SigninLayer::kTagDim},  // a colour layer stands by its corner
    {"popup", nullptr, {0.5f, 0.5f}, {400, 240}, 4, SigninLayer::kTagPopup},
    {"popup text", nullptr, {0.5f, 0.5f}, {0, -40}, 4, SigninLayer::kTagPopupText},
    {"popup rays", "sign_light.png", {0.5f, 0.5f}, {0, 50}, 3, SigninLayer::kTagPopupRays},
    {"popup coin", "signin_money.png", {0.5f, 0.5f}, {0, 50}, 3, SigninLayer::kTagPopupCoin},
    {"streak line", nullptr, {0.5f, 0.5f}, {392, 137}, 0},
    {"gold line", nullptr, {0.5f, 0.5f}, {392, 109}, 0},
    // One card of the strip, at the first card's place; the next ones follow
    // kCardPitch to the right.
    {"card", "signin_bg2.png", {0, 0}, {50, 480 - 318}, 0},
    {"card rays", "sign_light.png", {0.5f, 0.5f}, {120, 480 - 190}, 0},
    // On the card.
    {"card coin", "signin_money.png", {0.5f, 0.5f}, {70, 116}, 1},
    {"card day", nullptr, {0.5f, 0.5f}, {70, 162}, 0},
    {"card status", nullptr, {0.5f, 0.5f}, {70, 65}, 0},
    {"card gold", nullptr, {0.5f, 0.5f}, {70, 20}, 0},
};
// What the strip shows (five cards) and what it scrolls over.
constexpr engine::Rect kStripView{50, 480 - 330, 800 - 100, 240};
constexpr float kStripBottom = 480 - 340, kStripHeight = 220;

// The claim button breathes: wider, then taller, 0.8 s each.
constexpr float kClaimPulseSeconds = 0.8f;
// Today's card glows in and out, a second each way.
constexpr float kGlowSeconds = 1.0f;
// The popup grows in, stays two seconds, and shrinks away.
constexpr float kPopupScaleSeconds = 0.5f;
constexpr float kPopupStaySeconds = 2.0f;

// The sheet is a 3 by 2 grid; the callers here ask for cells 0 to 4.
engine::Sprite* coinPicture(int cell) {
  return spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("signin_money.png"), 3, 2, cell));
}

engine::BitmapLabel* addLabel(engine::Node* parent, const std::string& text, const char* font, const Placement& row) {
  return quvora::place(parent, engine::BitmapLabel::create(text, font), row);
}

// The rays behind today's card and behind the popup's coin: 60 degrees a second.
engine::Sprite* rays() {
  engine::Sprite* light = createViewImageSprite("sign_light.png");
  light->setScale(0.5f);
  light->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 60)));
  return light;
}

}  // namespace

// --- Page mark --------------------------------------------------------------------

PageMark* PageMark::create() { return engine::createWithInit(new PageMark()); }

bool PageMark::init() {
  if (!quvora::qvLayer::init()) return false;
  setKeysEnabled(false);
  return true;
}

void PageMark::setPageIndex(int, int) {
  // The strip's own page count and index come from a truncating division;
  // the page is taken from its position instead.
  if (strip && owner) owner->dirKeyHide(SigninLayer::pageOf(strip->getPositionX()));
}

// --- Page -------------------------------------------------------------------------

SigninLayer* SigninLayer::create() { return engine::createWithInit(new SigninLayer()); }

// The strip and the page mark are children and can still exist when this body runs. Both links are
// cut here so that a late page report cannot reach a layer being destroyed.
SigninLayer::~SigninLayer() {
  if (pageMark_) pageMark_->owner = nullptr;
  if (strip) strip->setPageMark(nullptr);
}

bool SigninLayer::init() {
  if (!quvora::qvLayer::init()) return false;
  Game* g = Game::getInstance();
  if (g) g->gold = purse::readGold();

  constexpr const Placement& background = layoutRow(kLayout, "background");
  quvora::place(this, createViewImageSprite(background.picture), background);
  constexpr const Placement& title = layoutRow(kLayout, "title");
  quvora::place(this, createViewImageSprite(title.picture), title);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return false;
  addChild(menu, 0, kTagMenu);

  if (engine::TwoImageMenuItem* button = createSheetMenuItem(this, &SigninLayer::menuCallback, kTagClaim,
                                                             quvora::loadViewImage("signin_btn.png"), 1, 1, 0)) {
    quvora::place(menu, button, layoutRow(kLayout, "claim button"));
    button->runAction(engine::RepeatForever::create(
        engine::Sequence::create({engine::ScaleTo::create(kClaimPulseSeconds, 1.1f, 1.0f),
                                  engine::ScaleTo::create(kClaimPulseSeconds, 1.0f, 1.1f)})));
  } else {
    engine::log("sign-in: no claim button; the reward cannot be claimed on this screen");
  }

  engine::Texture* arrow = quvora::loadViewImage("comm_icon_dir.png");
  engine::TwoImageMenuItem* left = createSheetMenuItem(this, &SigninLayer::menuCallback, kTagLeftArrow, arrow, 1, 1, 0);
  engine::TwoImageMenuItem* right =
      createSheetMenuItem(this, &SigninLayer::menuCallback, kTagRightArrow, arrow, 1, 1, 0);
  leftArrow = left;
  rightArrow = right;
  if (left) {
    constexpr const Placement& row = layoutRow(kLayout, "left arrow");
    const engine::Size s = left->getContentSize();
    quvora::place(menu, left, row, Vec2(row.pos.x, row.pos.y - s.height / 2));
  }
  if (right) {
    // The picture points left.
    for (engine::Node* image : {right->getNormalImage(), right->getSelectedImage()})
      if (auto* sprite = dynamic_cast<engine::Sprite*>(image)) sprite->setFlippedX(true);
    constexpr const Placement& row = layoutRow(kLayout, "right arrow");
    const engine::Size s = right->getContentSize();
    quvora::place(menu, right, row, Vec2(row.pos.x - s.width, row.pos.y - s.height / 2));
  }

  strip = quvora::qvScrollLayer::create();
  if (!strip) return false;
  strip->setViewRect(kStripView);
  strip->setScrollDirection(1);
  strip->setStayRadixX(kCardPitch);
  addChild(strip, 0);

  pageMark_ = PageMark::create();
  if (pageMark_) {
    pageMark_->strip = strip;
    pageMark_->owner = this;
    strip->setPageMark(pageMark_);
    addChild(pageMark_, 1);
  }
  strip->updatePageMark();

  const int d = Game::iCurrentDay;
  const int t = getMin(std::max(d, 1), kCardCount) - 1;
  const int r = rewardOf(d);

  constexpr const Placement& glow = layoutRow(kLayout, "today's glow");
  todayHighlight = quvora::place(strip, createViewImageSprite(glow.picture), glow,
                                 Vec2(static_cast<float>(kCardPitch * t) + glow.pos.x, glow.pos.y));
  todayHighlight->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeIn::create(kGlowSeconds), engine::FadeOut::create(kGlowSeconds)})));

  engine::ColorLayer* dim = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 800, 480);
  dim->setVisible(false);
  quvora::place(this, dim, layoutRow(kLayout, "dim"));

  engine::Node* popup = quvora::place(this, engine::Node::create(), layoutRow(kLayout, "popup"));
  popup->setVisible(false);
  popup->setScale(0);
  addLabel(popup, quvora::utilStringFormat(2048, 0, quvora::texts::kSigninGoldFormat, r), kFontPopup,
           layoutRow(kLayout, "popup text"));
  quvora::place(popup, rays(), layoutRow(kLayout, "popup rays"));
  quvora::place(popup, coinPicture(getMin(std::max(d - 1, 0) / 2, 4)), layoutRow(kLayout, "popup coin"));

  for (int i = 0; i < kCardCount; ++i) addCard(i, t);

  addLabel(this, quvora::utilStringFormat(2048, 0, quvora::texts::kSigninStreakFormat, d, r), kFontLines,
           layoutRow(kLayout, "streak line"));
  addLabel(this, quvora::texts::kSigninGoldUse, kFontLines, layoutRow(kLayout, "gold line"));

  strip->setFullRect(engine::Rect(kStripView.origin.x, kStripBottom, kCardPitch * kCardCount, kStripHeight));

  // Today's card comes to the fifth visible place; it plays once on stage.
  if (t + 1 >= 6) moveStripTo(t + 1 - 5);
  return true;
}

void SigninLayer::addCard(int i, int todayIndex) {
  const float x = static_cast<float>(kCardPitch * i);
  const bool isToday = i == todayIndex;

  engine::Sprite* card =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("signin_bg2.png"), 2, 1, isToday ? 0 : 1));
  quvora::place(card, coinPicture(i < 10 ? i / 2 : 4), layoutRow(kLayout, "card coin"));

  if (isToday) {
    constexpr const Placement& row = layoutRow(kLayout, "card rays");
    quvora::place(strip, rays(), row, Vec2(x + row.pos.x, row.pos.y));
  }

  addLabel(card, quvora::utilStringFormat(2048, 0, "%s", signinDayTitles[i]), kFontCards,
           layoutRow(kLayout, "card day"));
  addLabel(card, quvora::utilStringFormat(2048, 0, quvora::texts::kCardGoldFormat, signinRewardTable[i]), kFontCards,
           layoutRow(kLayout, "card gold"));
  constexpr const Placement& row = layoutRow(kLayout, "card");
  quvora::place(strip, card, row, Vec2(x + row.pos.x, row.pos.y));

  const char* status = i < todayIndex        ? quvora::texts::kCardTaken
                       : isToday             ? quvora::texts::kCardToday
                       : i == todayIndex + 1 ? quvora::texts::kCardTomorrow
                                             : quvora::texts::kCardLater;
  addLabel(card, status, kFontCards, layoutRow(kLayout, "card status"));
}

void SigninLayer::menuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  switch (item->getTag()) {
    case kTagClaim:
      claim();
      break;
    case kTagLeftArrow:
      // Taps during a move are dropped, because the position then lies between pages. A step past
      // either end is clamped by moveStripTo.
      if (strip && !stripMoving_) moveStripTo(pageOf(strip->getPositionX()) - 1);
      break;
    case kTagRightArrow:
      if (strip && !stripMoving_) moveStripTo(pageOf(strip->getPositionX()) + 1);
      break;
    default:
      break;
  }
}

// The page is the number of cards pushed out on the left. On day 8 init asks for page 8 - 5 = 3,
// which puts card index 7 in the fifth visible place, unless kLastPage is lower.
void SigninLayer::moveStripTo(int page) {
  // A settle or another move still running would add up with this one and
  // push the strip off its pages: the move goes to a page, not by a distance.
  page = std::clamp(page, 0, kLastPage);
  strip->stopAllActions();
  // Arrows and dragging stay locked until moveCallback, the last step of the sequence below. Code
  // that stops the strip's actions in between has to release them itself.
  stripMoving_ = true;
  if (leftArrow) leftArrow->setEnabled(false);
  if (rightArrow) rightArrow->setEnabled(false);
  strip->setTouchEnabled(false);
  // The target is absolute: with a pitch of 100, page 3 lies at x = -300. The duration is the same
  // for any distance.
  strip->runAction(engine::Sequence::create(
      {engine::MoveTo::create(kArrowMoveSeconds, Vec2(static_cast<float>(-kCardPitch * page), strip->getPositionY())),
       engine::CallFuncN::create(this, &SigninLayer::moveCallback)}));
}

void SigninLayer::moveCallback(engine::Node*) {
  stripMoving_ = false;
  if (leftArrow) leftArrow->setEnabled(true);
  if (rightArrow) rightArrow->setEnabled(true);
  if (!strip) return;
  strip->setTouchEnabled(true);
  // The arrows follow the position reached, not the page that was asked for.
  dirKeyHide(pageOf(strip->getPositionX()));
}

void SigninLayer::dirKeyHide(int page) {
  if (leftArrow) leftArrow->setVisible(page != 0);
  if (rightArrow) rightArrow->setVisible(page != kLastPage);
}

void SigninLayer::claim() {
  if (claimed_) return;
  claimed_ = true;
  if (auto* menu = dynamic_cast<engine::Layer*>(childWithTag(kTagMenu))) menu->setTouchEnabled(false);
  const bool paid = claimDay(Game::iCurrentDay);
  if (todayHighlight) {
    todayHighlight->stopAllActions();
    todayHighlight->removeFromParent(true);
    todayHighlight = nullptr;
  }
  engine::Node* popup = childWithTag(kTagPopup);
  if (!paid || !popup) {
    runAction(engine::CallFunc::create(this, &SigninLayer::nextState));
    return;
  }
  if (engine::Node* dim = childWithTag(kTagDim)) dim->setVisible(true);
  popup->setVisible(true);
  popup->runAction(engine::Sequence::create(
      {engine::ScaleTo::create(kPopupScaleSeconds, 1.0f), engine::DelayTime::create(kPopupStaySeconds),
       engine::ScaleTo::create(kPopupScaleSeconds, 0.0f), engine::CallFunc::create(this, &SigninLayer::nextState)}));
}

void SigninLayer::nextState() {
  removeChildWithTag(kTagPopup, true);
  quvora::qvScene* menu = quvora::qvScreens::create<quvora::qvScene>("EntryScene");
  if (!menu) {
    engine::log(engine::LogLevel::kError, "sign-in: the main menu could not be opened; the sign-in screen stays");
    return;
  }
  menu->showInNewScene(0, 0);
}

}  // namespace quvora
