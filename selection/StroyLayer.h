// The season picker layer: the four season cards on a four-page scroll
// layer, the arrows, the season-pass badges, the season title, back, mall
// and the gold counter. Its constructor registers it in Game::stroyLayer.
//
// The first time the picker opens with Game::level on a season's last level
// (8, 16, 24, 32), the season's pass is stored ("seaon_pass_<k>") and the
// pass sequence plays: the pages scroll to the season, its badge drops onto
// the card, the card swings and, for the first three seasons, the pages
// scroll on to the next season. The arrows and the pages' drag stay off while
// it plays.
//
// While it lives the picker is the host of opener code 0: the mall opened
// from it gives its controls back through that registration.
#pragma once

#include "engine/input/touch.h"
#include "framework/qvLayer.h"
#include "framework/qvMenu.h"
#include "framework/qvMenuHost.h"
#include "framework/qvScrollLayer.h"

namespace engine {
class MenuItem;
}

namespace quvora {

// The picker's page mark: draws nothing; every report of the scroll layer
// runs the picker's page refresh from the scroll layer's position.
class LobbyPageMarkx : public quvora::qvScrollLayerPageMark {
 public:
  ~LobbyPageMarkx() override = default;
  static LobbyPageMarkx* create();
  bool init() override;
  void setPageIndex(int pageCount, int pageIndex) override;

  quvora::qvScrollLayer* scrollLayer = nullptr;
};

class StroyLayer : public quvora::qvLayer {
 public:
  // Children of the picker.
  static constexpr int kTagTopMenu = 100;
  static constexpr int kTagTitleMenu = 101;
  static constexpr int kTagGold = 2000;
  // Child of the scroll layer.
  static constexpr int kTagCardMenu = 200;
  // Items.
  static constexpr int kTagBack = 0;
  static constexpr int kTagMall = 0;
  static constexpr int kTagTitle = 1;
  static constexpr int kTagLeftArrow = 201;
  static constexpr int kTagRightArrow = 202;
  static constexpr int kSeasons = 4;
  static constexpr float kArrowMoveSeconds = 0.2f;
  static constexpr int kMallCode = 0;

  StroyLayer();
  ~StroyLayer() override;
  static StroyLayer* create();
  bool init() override;
  void onEnter() override;
  // Redraws the gold counter (never scheduled by the picker itself).
  void update(float dt) override;
  // The picker's own touch comes back on when a panel over it closes (the
  // mall): the counter is redrawn then, since the panel may have spent gold.
  void registerWithTouchDispatcher() override;

  void drawInfterface();
  void dirKeyHide(int page);
  void menuCallback(engine::Ref* sender);
  void backSelectedCallback(engine::Ref* sender);
  void gotomall(engine::Ref* sender);
  void moveCallback(engine::Node* node);
  // The steps of the season-pass sequence.
  void moveSrollLayerCallback(engine::Node* node, void* data);
  void swingSrollLayerCallback(engine::Node* node);
  void moveSrollLayerCallback2(engine::Node* node);
  void moveSrollLayerCallback3(engine::Node* node);
  // Touch of the top menu, the card menu and the title menu.
  void enableMenu();
  void disEnableMenu();

  // The page refresh for the scroll layer's position: Game::seasonPage, the
  // title row and the arrows. `fromArrow` also enables both arrows again.
  static void refreshPage(quvora::qvScrollLayer* scroll, bool fromArrow);
  // The page of a scroll position: 0 at x = 0 down to 3 at x = -3W.
  static int pageOf(float x, float width);
  // Cell of a season's badge: 0 when all its eight levels have three stars.
  static int badgeCell(int season);

  bool isPassSequenceRunning() const { return passSequence_; }

  quvora::qvScrollLayer* scrollLayer = nullptr;  // child
  engine::MenuItem* leftArrow = nullptr;         // in the top menu
  engine::MenuItem* rightArrow = nullptr;

 private:
  // Every control of the picker (the three menus, the pages' drag and its
  // own touch) off while a panel lies over it, and on again when it goes.
  void panelOpened();
  void panelClosed();
  void drawGold();
  void seasonPassCheck();
  void endPassSequence(engine::Node* node);
  // Every control off before the screen is left.
  void allTouchOff();
  void openGrid(int level);
  void switchMenu(int tag, engine::Node* parent, bool on);
  // The pages take drags unless the pass sequence is moving them or a panel
  // lies over the picker.
  void updatePageDrag();
  // The scroll position that shows `page`.
  engine::Vec2 pagePosition(int page) const;

  // The picker under a mall opened from it.
  quvora::qvMenuHostSlot mallHost_{kMallCode, [this](bool on) { on ? panelClosed() : panelOpened(); }};

  bool passSequence_ = false;
  bool panelOpen_ = false;
};

}  // namespace quvora
