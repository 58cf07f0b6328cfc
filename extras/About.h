// The about panel: six fixed lines of product information over a full-screen
// background, and a back button. It covers the main menu (opener code 2)
// without a dim layer and without sliding; its own touch stays off.
//
// The lines keep a fixed 34-point pitch from their top-left corners, whatever
// their wrapped height: a line that wrapped would run into the next one, so
// only the last line (the disclaimer) may be long.
#pragma once

#include "framework/qvLayer.h"
#include "framework/qvTexts.h"

namespace quvora {

class About : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagBack = 0;
  static constexpr int kLineCount = 6;
  static constexpr float kLineWidth = 550;
  static constexpr float kFontSize = 19;

  static constexpr const char* const (&lines)[kLineCount] = quvora::texts::kAboutLines;

  static About* create();
  ~About() override;
  bool init() override;
  void menuCallback(engine::Ref* sender);
};

}  // namespace quvora
