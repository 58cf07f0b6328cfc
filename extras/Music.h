// The music settings panel: two rows that switch the background music and
// the sound effects on and off, a state icon beside each row and a back
// button. It opens over the main menu (opener code 2, with the dim layer 1000
// under it) and over the battle's pause dialog (opener code 1). Each toggle
// takes effect at once and is stored at once in the settings store:
// "musicState" / "musicVolume" and "effectState" / "effectVolume" (state 0 on,
// 1 off; volume 1 or 0), each write flushed.
//
// The opener keeps the panel's menu (tag 100) off while it slides the panel
// in and switches it on when the slide ends; back switches it off again
// before the panel slides out. The state icons answer taps only in between,
// so a tap during either slide toggles nothing. Their hit test is done in the
// panel's own coordinates, wherever the panel and its opener stand.
#pragma once

#include "engine/input/touch.h"
#include "framework/qvLayer.h"

namespace quvora {

class Music : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  static constexpr int kTagMusicRow = 0;
  static constexpr int kTagEffectRow = 1;
  static constexpr int kTagBack = 2;
  static constexpr int kTagMusicIcon = 101;
  static constexpr int kTagEffectIcon = 102;
  static constexpr int kTouchPriority = -144;
  static constexpr float kSlideSeconds = 0.2f;

  // Opener codes in Game::screenId.
  static constexpr int kFromPauseDialog = 1;
  static constexpr int kFromMainMenu = 2;
  // The opener code under which the pause dialog takes control back (the
  // battle HUD holds code 1 there).
  static constexpr int kPauseDialogHost = 3;

  static Music* create();
  ~Music() override;
  bool init() override;

  void setMusic();
  void setEffect();
  // The icon hit test.
  bool onTouchBegan(engine::Touch* touch) override;
  void menuCallback(engine::Ref* sender);
  // The end of the slide-out.
  void moveCallback(engine::Node* node);

  // Whether the icons take taps now: the menu is on and the panel stands.
  bool iconsLive() const;
  bool isSlidingOut() const { return slidingOut_; }

 private:
  void drawIcon(int tag);

  bool slidingOut_ = false;
};

}  // namespace quvora
