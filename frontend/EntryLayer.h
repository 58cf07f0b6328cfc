// The main-menu layer: background, title, eleven twinkling lights, the mode
// menu (story, endless, exit) and the drop-down column with its toggle. Its
// constructor registers it in Game::entryLayer, where the panels over the
// main menu find it when they close. Every node it works on is found again by
// its tag.
#pragma once

#include "engine/input/touch.h"
#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"

namespace quvora {

class qvScene;

// It is the menu host of code 2: the panels over the main menu give control
// back through it.
class EntryLayer : public quvora::qvLayer, public quvora::qvMenuHost {
 public:
  static constexpr int kHostCode = 2;
  // Children of the layer.
  static constexpr int kTagModeMenu = 11;
  static constexpr int kTagColumn = 20;   // the drop-down column
  static constexpr int kTagToggle = 21;   // the drop-down toggle
  static constexpr int kTagDim = 1000;    // under the music and chart panels
  static constexpr int kTagNodeMenu = 0;  // the menu inside the column and the toggle
  static constexpr int kLightCount = 11;
  // Items of the mode menu (and the drop-down toggle).
  static constexpr int kTagStory = 0;
  static constexpr int kTagEndless = 1;
  static constexpr int kTagExit = 2;
  static constexpr int kTagDropDown = 3;
  // Items of the drop-down column, top to bottom.
  static constexpr int kTagClose = 0;
  static constexpr int kTagMusic = 1;
  static constexpr int kTagHelp = 2;
  static constexpr int kTagAbout = 3;
  static constexpr int kTagChart = 4;
  static constexpr int kTagMall = 5;
  // A panel's own menu.
  static constexpr int kTagPanelMenu = 100;

  // The column's and the toggle's positions, closed and open.
  static constexpr float kColumnClosedY = 440;
  static constexpr float kColumnOpenY = 10;
  static constexpr float kToggleOpenY = 205;
  static constexpr float kButtonX = 740;
  static constexpr float kToggleY = 420;
  static constexpr float kPanelSlideSeconds = 0.2f;

  enum class DropDown { Closed, Opening, Open, Closing };

  EntryLayer();
  ~EntryLayer() override;
  static EntryLayer* create();
  bool init() override;
  void update(float dt) override {}
  void onEnter() override;
  // While its touch is on, the layer stops every touch no menu took.
  bool onTouchBegan(engine::Touch*) override { return true; }
  void onTouchEnded(engine::Touch*) override {}
  // Priority 1, swallowing.
  void registerWithTouchDispatcher() override;
  bool onMenuKey() override { return true; }

  void menuCallback(engine::Ref* sender);
  // The main menu's input off (before leaving and before a panel opens) and
  // back on: the layer's touch, the column's and the toggle's menus, the mode
  // menu.
  void noRespondBtn();
  void respondBtn();

  // The light cycle: group A (lights 0-3), then B (4-6), then C (7-10), each
  // light fading in and out in 0.8 s; the last light of a group starts the
  // next one.
  void lightActioncallback();
  void lightActioncallback2();
  void lightActioncallback3();

  // The drop-down column and its toggle.
  void drawMainMenu();
  void drawMoreMenu();
  // The column's buttons: close, music, help, about, chart, mall.
  void moreMenuCallback(engine::Ref* sender);
  // Ends of the slides: the toggle up then the column down (3, 4), the column
  // up then the toggle down (1, 2).
  void moveCallback3(engine::Node* node);
  void moveCallback4(engine::Node* node);
  void moveCallback(engine::Node* node);
  void moveCallback2(engine::Node* node);
  // The end of a bounce: which 1 switches the toggle's menu on, 2 the
  // column's; never while the main menu's input is off (a panel is open).
  void shake(engine::Node* node, int which);
  // Ends of a panel's slide-in: the panel's menu on.
  void musicCallBack(engine::Node* panel);
  void chartCallBack(engine::Node* panel);
  DropDown dropDownState() const { return dropDown_; }

  // Menu host: a closing panel (or the mall) calls enableMenu: the layer
  // resumes, the dim layer goes and the input comes back.
  void enableMenu() override;
  void disEnableMenu() override;

  static constexpr float kLightFadeSeconds = 0.4f;

 private:
  void runLightGroup(int first, int last, void (EntryLayer::*next)());
  void switchInput(bool on);
  // Opens the drop-down column (the toggle, tag 3).
  void openMoreMenu();
  // The battle of Game::level: through the loading screen when there is one.
  static quvora::qvScene* createBattleScreen();
  // Swaps the main-menu scene for `next` in place; without a next screen the
  // main menu takes input again.
  void leaveFor(quvora::qvScene* next, const char* what);
  // The column's slides and bounces.
  void slide(int tag, float seconds, float dy, void (EntryLayer::*next)(engine::Node*));
  void bounce(engine::Node* node, int which);
  void switchNodeMenu(int tag, bool on);
  // A panel from the registry, with its menu off until it has slid in.
  void openPanel(int tag);
  void openMall();

  DropDown dropDown_ = DropDown::Closed;
  bool inputOff_ = false;
};

}  // namespace quvora
