// The main-menu layer: background, title, eleven twinkling lights, the mode
// menu (story, endless, exit) and the drop-down column with its toggle. Its
// constructor registers it in Game::entryLayer, where the panels over the
// main menu find it when they close. Every node it works on is found again by
// its tag.
#pragma once

#include "engine/input/touch.h"
#include "framework/qvLayer.h"

namespace quvora {
class qvScene;
}

class EntryLayer : public quvora::qvLayer {
 public:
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
};
