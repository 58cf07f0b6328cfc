// The mall's prop page. Its constructor registers it in Game::propPage
// and as the message boxes' prop page.
// Its menu (child tag 100) and its carousel are the only parts that take
// touches; a message box over the page switches both off and puts a dim
// layer (child tag 1000) on the page.
#pragma once

#include "framework/qvLayer.h"
#include "state/TipHosts.h"

class ScrollView;

class PropPage : public quvora::qvLayer, public TipPage {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagDim = 1000;

  PropPage();
  ~PropPage() override;
  static PropPage* create();
  bool init() override;

  // The menu's touch on and off.
  void enableMenu() override;
  void disEnableMenu();

  ScrollView* scrollView = nullptr;  // child

  // TipPage.
  engine::Node* pageNode() override { return this; }
  ScrollView* carousel() override { return scrollView; }
};
