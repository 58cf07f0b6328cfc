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
#include "framework/qvScreens.h"
#include "framework/qvTexts.h"
#include "state/Purse.h"
#include "widgets/SheetHelpers.h"

using engine::Vec2;

namespace {

constexpr const char* kFontCards = SigninLayer::kFonts[0];
constexpr const char* kFontPopup = SigninLayer::kFonts[1];
constexpr const char* kFontLines = SigninLayer::kFonts[2];

engine::Sprite* coinPicture(int cell) {
  return spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("signin_money.png"), 3, 2, cell));
}

engine::BitmapLabel* addLabel(engine::Node* parent, const std::string& text, const char* font, Vec2 pos, int z,
                              int tag = engine::Node::kInvalidTag) {
  engine::BitmapLabel* label = engine::BitmapLabel::create(text, font);
  label->setPosition(pos);
  parent->addChild(label, z, tag);
  return label;
}

// The rays behind today's card and behind the popup's coin: 60 degrees a second.
engine::Sprite* rays(Vec2 pos) {
  engine::Sprite* light = createViewImageSprite("sign_light.png");
  light->setScale(0.5f);
  light->setAnchorPoint(Vec2(0.5f, 0.5f));
  light->setPosition(pos);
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

SigninLayer::~SigninLayer() {
  if (pageMark_) pageMark_->owner = nullptr;
  if (strip) strip->setPageMark(nullptr);
}

bool SigninLayer::init() {
  if (!quvora::qvLayer::init()) return false;
  const engine::Size win = engine::Director::instance().winSize();
  const float W = win.width, H = win.height;
  Game* g = Game::getInstance();
  if (g) g->gold = purse::readGold();

  engine::Sprite* bg = createViewImageSprite("signin_bg_new.png");
  bg->setAnchorPoint(Vec2(0, 0));
  bg->setPosition(Vec2(0, 0));
  addChild(bg, 0);

  engine::Sprite* title = createViewImageSprite("signin_title.png");
  title->setAnchorPoint(Vec2(0.5f, 0.5f));
  title->setPosition(Vec2(400, 400));
  addChild(title, 0);

  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (!menu) return false;
  addChild(menu, 0, kTagMenu);

  if (engine::TwoImageMenuItem* button = createSheetMenuItem(this, &SigninLayer::menuCallback, kTagClaim,
                                                             quvora::loadViewImage("signin_btn.png"), 1, 1, 0)) {
    button->setAnchorPoint(Vec2(0.5f, 0.5f));
    button->setPosition(Vec2(400, 45));
    button->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.8f, 1.1f, 1.0f), engine::ScaleTo::create(0.8f, 1.0f, 1.1f)})));
    menu->addChild(button, 0);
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
    const engine::Size s = left->getContentSize();
    left->setAnchorPoint(Vec2(0, 0));
    left->setPosition(Vec2(3, (H - s.height) / 2));
    menu->addChild(left, 1);
  }
  if (right) {
    // The picture points left.
    for (engine::Node* image : {right->getNormalImage(), right->getSelectedImage()})
      if (auto* sprite = dynamic_cast<engine::Sprite*>(image)) sprite->setFlippedX(true);
    const engine::Size s = right->getContentSize();
    right->setAnchorPoint(Vec2(0, 0));
    right->setPosition(Vec2(W - s.width - 3, (H - s.height) / 2));
    menu->addChild(right, 1);
  }

  strip = quvora::qvScrollLayer::create();
  if (!strip) return false;
  strip->setViewRect(engine::Rect(50, H - 330, W - 100, 240));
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

  todayHighlight = createViewImageSprite("signin_effect.png");
  todayHighlight->setAnchorPoint(Vec2(0, 0));
  todayHighlight->setPosition(Vec2(static_cast<float>(kCardPitch * t + 50), H - 318));
  todayHighlight->runAction(engine::RepeatForever::create(
      engine::Sequence::create({engine::FadeIn::create(1.0f), engine::FadeOut::create(1.0f)})));
  strip->addChild(todayHighlight, 1);

  engine::ColorLayer* dim = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 180), 800, 480);
  dim->setPosition(Vec2(0, 0));
  dim->setVisible(false);
  addChild(dim, 3, kTagDim);

  engine::Node* popup = engine::Node::create();
  popup->setAnchorPoint(Vec2(0.5f, 0.5f));
  popup->setPosition(Vec2(400, 240));
  popup->setVisible(false);
  popup->setScale(0);
  addChild(popup, 4, kTagPopup);
  addLabel(popup, quvora::utilStringFormat(2048, 0, quvora::texts::kSigninGoldFormat, r), kFontPopup, Vec2(0, -40), 4,
           kTagPopupText);
  popup->addChild(rays(Vec2(0, 50)), 3, kTagPopupRays);
  engine::Sprite* coin = coinPicture(getMin(std::max(d - 1, 0) / 2, 4));
  coin->setAnchorPoint(Vec2(0.5f, 0.5f));
  coin->setPosition(Vec2(0, 50));
  popup->addChild(coin, 3, kTagPopupCoin);

  for (int i = 0; i < kCardCount; ++i) addCard(i, t);

  addLabel(this, quvora::utilStringFormat(2048, 0, quvora::texts::kSigninStreakFormat, d, r), kFontLines,
           Vec2(392, 137), 0);
  addLabel(this, quvora::texts::kSigninGoldUse, kFontLines, Vec2(392, 109), 0);

  strip->setFullRect(engine::Rect(50, H - 340, kCardPitch * kCardCount, 220));

  // Today's card comes to the fifth visible place; it plays once on stage.
  if (t + 1 >= 6) moveStripTo(t + 1 - 5);
  return true;
}

void SigninLayer::addCard(int i, int todayIndex) {
  const float H = engine::Director::instance().winSize().height;
  const float x = static_cast<float>(kCardPitch * i);
  const bool isToday = i == todayIndex;

  engine::Sprite* card =
      spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("signin_bg2.png"), 2, 1, isToday ? 0 : 1));
  engine::Sprite* coin = coinPicture(i < 10 ? i / 2 : 4);
  coin->setAnchorPoint(Vec2(0.5f, 0.5f));
  coin->setPosition(Vec2(70, 116));
  card->addChild(coin, 1);

  if (isToday) strip->addChild(rays(Vec2(x + 120, H - 190)), 0);

  addLabel(card, quvora::utilStringFormat(2048, 0, "%s", signinDayTitles[i]), kFontCards, Vec2(70, 162), 0);
  addLabel(card, quvora::utilStringFormat(2048, 0, quvora::texts::kCardGoldFormat, signinRewardTable[i]), kFontCards,
           Vec2(70, 20), 0);
  card->setAnchorPoint(Vec2(0, 0));
  card->setPosition(Vec2(x + 50, H - 318));
  strip->addChild(card, 0);

  const char* status = i < todayIndex        ? quvora::texts::kCardTaken
                       : isToday             ? quvora::texts::kCardToday
                       : i == todayIndex + 1 ? quvora::texts::kCardTomorrow
                                             : quvora::texts::kCardLater;
  addLabel(card, status, kFontCards, Vec2(70, 65), 0);
}

void SigninLayer::menuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  switch (item->getTag()) {
    case kTagClaim:
      claim();
      break;
    case kTagLeftArrow:
      if (strip && !stripMoving_) moveStripTo(pageOf(strip->getPositionX()) - 1);
      break;
    case kTagRightArrow:
      if (strip && !stripMoving_) moveStripTo(pageOf(strip->getPositionX()) + 1);
      break;
    default:
      break;
  }
}

void SigninLayer::moveStripTo(int page) {
  // A settle or another move still running would add up with this one and
  // push the strip off its pages: the move goes to a page, not by a distance.
  page = std::clamp(page, 0, kLastPage);
  strip->stopAllActions();
  stripMoving_ = true;
  if (leftArrow) leftArrow->setEnabled(false);
  if (rightArrow) rightArrow->setEnabled(false);
  strip->setTouchEnabled(false);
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
  popup->runAction(engine::Sequence::create({engine::ScaleTo::create(0.5f, 1.0f), engine::DelayTime::create(2.0f),
                                             engine::ScaleTo::create(0.5f, 0.0f),
                                             engine::CallFunc::create(this, &SigninLayer::nextState)}));
}

void SigninLayer::nextState() {
  removeChildWithTag(kTagPopup, true);
  quvora::qvScene* menu = quvora::qvScreens::create<quvora::qvScene>("EntryScene");
  if (!menu) {
    engine::log("sign-in: the main menu could not be opened; the sign-in screen stays");
    return;
  }
  menu->showInNewScene(0, 0);
}
