// The overlay over a battle that has ended: the win layout (stars revealed
// one by one, the star total, replay / level select / next level) or the
// loss layout (the crying figure that opens the mall, the score or the wave
// reached, back / retry). GameLayer::switchScene brings it in; it is the
// mall's host while it is up (opener code 4).
#pragma once

#include "framework/GameConstants.h"
#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"

namespace engine {
class Node;
class Ref;
class Touch;
}  // namespace engine

namespace quvora {

class GameSOfFScene : public quvora::qvLayer, public quvora::qvMenuHost {
 public:
  static constexpr int kTagMenu = 500;
  static constexpr int kTagFigure = 100;
  static constexpr int kTagStarTotal = 101;
  static constexpr int kTagMaxStars = 200;
  static constexpr int kTagParticles = 300;  // + star index; the score label on a loss
  static constexpr int kTagGuideHand = 70001;
  static constexpr int kTagSparkle = 50;
  static constexpr int kMallCode = 4;
  // Win buttons (also Game::resultChoice) and loss buttons.
  enum { kReplay = 0, kLevelSelect = 1, kNextLevel = 2 };
  enum { kBack = 0, kRetry = 1 };

  // The level whose win offers the unlock box of tip i.
  static const int propTipLevelTable[quvora::kPropKindCount];

  GameSOfFScene();
  ~GameSOfFScene() override;

  static GameSOfFScene* create();
  bool init() override;

  void drawSuccess();
  void drawFail();

  // Menu 500 on / off. Coming back from the mall it also resumes the overlay
  // and, on a loss, its touch.
  void enableMenu() override;
  void disEnableMenu() override;

  void popBoxCallback(engine::Node* node);
  void swingCallback(engine::Node* node);
  void menuCallback(engine::Ref* sender);
  bool onTouchBegan(engine::Touch* touch) override;

  // The star reveal (every 0.8 s) and the end of one star's scale-in.
  void scaleStar(float dt);
  void scaleCallback(engine::Node* star);
  // The loss hand's sparkle, and its end.
  void handCallback(engine::Node* hand);
  void waveCallback(engine::Node* sparkle);
  // The endless score count-up, one a frame.
  void point_alter(float dt);

  // Stars of a win with that many vegetables left.
  static int starsFor(int vegetablesLeft) { return vegetablesLeft > 0 ? vegetablesLeft / 2 : 0; }
  int stars() const { return starsFor(vegetablesLeft); }

  int newStars = 0;
  int newStarsShown = 0;
  int vegetablesLeft = 0;
  int waveReached = 0;
  int starsShown = 0;
  int scoreShown = 0;
  bool starsDone = false;
  bool countingNew = false;

 private:
  void drawStarTotal(long value);
  void winButton(int tag);
  void lossButton(int tag);
  int layout_ = 0;         // 1 win, 2 loss: the images the destructor releases
  int starNumBefore_ = 0;  // the total shown before this win's new stars
  bool mallOpen_ = false;
};

}  // namespace quvora
