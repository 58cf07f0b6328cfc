// The level grid layer: the eight levels of Game::level's season in four
// columns and two rows, each with its number, best stars and, while locked,
// a lock. Its constructor registers it in Game::tollgate.
//
// Building the grid marks every unlocked level of the season as opened and
// saves the level records once; the lock of Game::level itself breaks in a
// short animation when it had not been opened yet (level 1 opens without
// one). While the lock breaks, taps on cells do nothing.
//
// Taps: the layer takes one touch at a time at priority 1 (the menus come
// first). A touch ending on an unlocked level chooses it, on a locked one
// shows a message that rises away (one at a time).
//
// While it lives the grid is the host of opener code 5: the mall opened from
// it gives the taps and the menu back through that registration.
#pragma once

#include <memory>
#include <string>

#include "engine/base/ref.h"
#include "engine/input/touch.h"
#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"

namespace quvora {

class Tollgate : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagLockMask = 200;
  static constexpr int kTagGold = 2000;
  static constexpr int kColumns = 4;
  static constexpr int kCells = 8;
  static constexpr float kTitleBarHeight = 65;
  // Frames of the lock: 0.15 s each, cells 0-1 three times, then the broken
  // lock for 0.2 s.
  static constexpr float kLockFrameSeconds = 0.15f;
  static constexpr int kLockShakes = 3;
  static constexpr float kBrokenLockSeconds = 0.2f;
  // The locked-level message waits, then rises by 100 and goes.
  static constexpr float kTipWaitSeconds = 1.5f;
  static constexpr float kTipRiseSeconds = 0.5f;
  static constexpr int kMallCode = 5;

  Tollgate();
  ~Tollgate() override;
  static Tollgate* create();
  bool init() override;
  void onEnter() override;
  // Redraws the gold counter (never scheduled by the grid itself).
  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch) override;
  void onTouchEnded(engine::Touch* touch) override;
  void onTouchCancelled(engine::Touch* touch) override;
  // Priority 1, swallowing. A new registration holds no touch; the counter
  // is redrawn, since the panel that switched the grid off may have spent
  // gold.
  void registerWithTouchDispatcher() override;

  void drawGollgate();
  engine::Node* createTip(const std::string& text);
  void backSelectedCallback(engine::Ref* sender);
  void gotomall(engine::Ref* sender);
  void lockAnimateCallback(engine::Node* node);
  void lockAnimateCallback_last(engine::Node* node);
  void removeNode(engine::Node* node);

  // The season shown, 0..3, and the lower-left corner of cell i (0..7).
  int season() const { return season_; }
  engine::Vec2 cellOrigin(int index) const;
  // The cell under a design point, or -1.
  int cellAt(engine::Vec2 point) const;

  // The eight cells in order; null before init.
  std::unique_ptr<engine::RefArray<engine::Sprite>> cells;
  engine::Vec2 lockPoint;
  bool lockAnimating = true;
  bool touchActive = false;
  bool tipShowing = false;

 private:
  void drawGold();
  void openLevels();
  void showGuide();
  void inputOn(bool on);
  // The chosen level: the weapon choice over the grid, or the battle when
  // there is none.
  void chooseLevel(int level);

  int season_ = 0;
  engine::Size cellSize_;
  // The grid under a mall opened from it.
  quvora::qvMenuHostSlot mallHost_{kMallCode, [this](bool on) { inputOn(on); }};
};

}  // namespace quvora
