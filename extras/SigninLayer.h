// The daily sign-in: the day rule that decides at start-up whether the
// sign-in screen is due, and the screen's page (a strip of eleven day cards,
// two arrows and a claim button that pays today's gold).
//
// Settings keys: "firstSignin" (a first sign-in happened), "YEAR", "MONTH",
// "DAY" (the first day of the running streak) and "iCURRENT" (the last day of
// the streak whose reward was claimed; 0 before the first claim). Days are
// counted in real calendar days of the local date, the first day being day 1.
// The screen is due when today is the day after the last claimed one; a day
// missed starts a new streak on day 1; an earlier or the same day shows
// nothing, and a last claim that lies after today (the clock stood ahead) is
// set back to today, so that the next real day signs in again. The streak
// moves on only when the reward is claimed, together with the gold, so
// leaving the screen early shows it again at the next launch of the same day.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>

#include "engine/menu/menu_item.h"
#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "framework/qvScrollLayer.h"
#include "framework/qvTexts.h"

namespace quvora {

class SigninLayer;

// The strip's page mark: it draws nothing and keeps the arrows of its owner in
// step with the page the strip settled on. Both pointers are not owned.
class PageMark : public quvora::qvScrollLayerPageMark {
 public:
  static PageMark* create();
  bool init() override;
  void setPageIndex(int pageCount, int pageIndex) override;

  quvora::qvScrollLayer* strip = nullptr;
  SigninLayer* owner = nullptr;
};

class SigninLayer : public quvora::qvLayer {
 public:
  static constexpr int kCardCount = 11;
  static constexpr int kCardPitch = 140;
  static constexpr int kLastPage = 6;  // the strip shows five cards of eleven
  static constexpr int kGoldCap = 1000000000;
  // The cards', the popup's and the two lines' fonts.
  static constexpr const char* kFonts[] = {"fnt/signin1.fnt", "fnt/signin2.fnt", "fnt/signin3.fnt"};

  static constexpr int kTagMenu = 100;
  static constexpr int kTagClaim = 0;
  static constexpr int kTagLeftArrow = 201;
  static constexpr int kTagRightArrow = 202;
  static constexpr int kTagDim = 65;
  static constexpr int kTagPopup = 66;
  static constexpr int kTagPopupText = 67;
  static constexpr int kTagPopupRays = 68;
  static constexpr int kTagPopupCoin = 69;

  static constexpr float kArrowMoveSeconds = 0.2f;

  static constexpr const char* const (&signinDayTitles)[kCardCount] = quvora::texts::kSigninDayTitles;
  static const int signinRewardTable[kCardCount];

  // --- The day rule ---------------------------------------------------------

  // Today's local date; tests put a fixed date here (null restores the clock).
  using DateSource = std::function<std::tm()>;
  static void setDateSource(DateSource source);
  static std::tm today();

  // Whether the sign-in screen is due today. `signedInBefore` is the stored
  // "firstSignin". Puts today's sign-in day into Game::iCurrentDay. Stores the
  // new first date (and "iCURRENT" 0) only on a first run or when a day was
  // missed; brings "iCURRENT" back to today when it lies after today (and the
  // first date too, counting today as claimed, when that lies after today).
  static bool isEntrySignin(bool signedInBefore);
  // Days of a month in a year (leap years included); 28 for a month outside
  // 1..12.
  static int getDay(int month, int year = 2013);
  // The day number of a date: consecutive calendar days differ by one.
  static int64_t getSignin(int year, int month, int day);
  static int getMin(int a, int b) { return a < b ? a : b; }

  // --- The reward -------------------------------------------------------------

  // The gold of a sign-in day: days past the eleventh pay the eleventh card.
  static int rewardOf(int day);
  // Adds the reward of `day` to the gold (capped at kGoldCap) and stores the
  // gold and "iCURRENT" = day with one flush. Pays nothing (false) when that
  // day was claimed already.
  static bool claimDay(int day);
  // The strip's page at a position: the nearest page, within 0..kLastPage.
  static int pageOf(float x);

  // --- The page ---------------------------------------------------------------

  static SigninLayer* create();
  ~SigninLayer() override;
  bool init() override;

  void menuCallback(engine::Ref* sender);
  // The end of an arrow move or of the opening scroll.
  void moveCallback(engine::Node* node);
  void dirKeyHide(int page);
  // The end of the reward popup: the main menu follows.
  void nextState();

  quvora::qvScrollLayer* strip = nullptr;
  engine::MenuItem* leftArrow = nullptr;
  engine::MenuItem* rightArrow = nullptr;
  engine::Sprite* todayHighlight = nullptr;

  // An arrow move or the opening scroll is under way.
  bool isStripMoving() const { return stripMoving_; }
  bool isClaimed() const { return claimed_; }

 private:
  void addCard(int index, int todayIndex);
  void moveStripTo(int page);
  void claim();

  PageMark* pageMark_ = nullptr;
  bool stripMoving_ = false;
  bool claimed_ = false;
};

}  // namespace quvora
