// The score chart: the endless mode's top five from Global::scoreInfos, each
// with the date it was made, in the table's order and as far as the scores
// are positive (the first score below 1 ends the list). It slides down over
// the main menu's dim layer (tag 1000) and slides up again on back. Its own
// touch stays off: it takes taps through its menu (tag 100), which is off
// while the panel slides.
#pragma once

#include <string>

#include "framework/GameConstants.h"
#include "framework/qvLayer.h"
#include "state/Records.h"

namespace quvora {

class Chart : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagBack = 0;
  static constexpr int kTagDim = 1000;
  static constexpr int kRows = quvora::kChartRows;
  static constexpr float kSlideSeconds = 0.2f;
  static constexpr const char* kFont = "fnt/chart.fnt";

  static Chart* create();
  ~Chart() override;
  bool init() override;
  void menuCallback(engine::Ref* sender);
  // The end of the slide-out.
  void moveCallback(engine::Node* node);

  // How many leading records of `records` are shown (0..count).
  static int shownRows(const ScoreInfo* records, int count);
  // "2014.1.9": no leading zeros.
  static std::string dateText(const ScoreInfo& record);
  bool isSlidingOut() const { return slidingOut_; }

 private:
  bool slidingOut_ = false;
};

}  // namespace quvora
