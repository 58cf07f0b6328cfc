// The game's one message box. A caller describes it in Global (tipKind,
// tipText and, for an unlocked weapon, tipParam), creates it, switches its
// buttons off, slides it in and adds it over the screen it stopped. The box
// builds itself from those fields and its buttons act by the kind:
//
//   1        mall weapon page: a purchase result    OK, back
//   2, 3, 4  mall prop page: a pack bought          OK, back
//   6        battle prop bar: a prop bought         OK, back
//   7        a weapon unlocked after a win          OK (buy), back
//   9        the unlocked weapon bought             OK, back
//   10       battle: offer to buy props             OK (buy), Cancel, back
//   11       battle: props bought                   OK, back
//   12       battle: offer of a better weapon       OK (buy), Cancel, back
//   14       endless run completed                  OK, back (to the main menu)
//   18       battle: weapon changed or bought       OK, back
//   20       kind 7 after OK with too little gold   OK does nothing, back
//
// Any other kind gets the two-button layout, and every button of it just
// closes the box (logged), so a box never locks the screen below.
#pragma once

#include <string>

#include "framework/qvLayer.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

namespace quvora {

class TipLayerSingle : public quvora::qvLayer {
 public:
  // Button tags.
  static constexpr int kOk = 0;
  static constexpr int kCancel = 1;
  static constexpr int kBack = 2;
  // The box's own children and the dim layers it takes away.
  static constexpr int kTagMenu = 10;
  static constexpr int kTagBattleDim = 6666;    // on the battle layer
  static constexpr int kTagPropBarDim = 77777;  // on the battle logic node (kind 6)
  static constexpr int kTagPageDim = 1000;      // on a mall page
  // The box is 480 x 320, centred in the window.
  static constexpr float kBoxWidth = 480;
  static constexpr float kBoxHeight = 320;
  static constexpr float kSlideInSeconds = 0.15f;
  static constexpr float kSlideOutSeconds = 0.1f;
  static constexpr float kBounceSeconds = 0.2f;

  TipLayerSingle();
  ~TipLayerSingle() override;

  static TipLayerSingle* create();
  bool init() override;

  void disEnableMenu();
  void enableMenu();
  // End of the slide-in: the bounce, then the buttons come on.
  void popBoxCallback(engine::Node* node);
  void swingCallback(engine::Node* node);
  void scaleYCallback(engine::Node* node);
  // Slides the box up out of the window and removes it.
  void moveDelected();
  void moveCallback(engine::Node* node);
  void menuCallback(engine::Ref* sender);

  // Goes on with the button the player pressed on the win screen
  // (Game::resultChoice: 0 replay, 1 level select, 2 next level) after an
  // unlock tip. It needs no box: the prop-unlock box calls it when no
  // message box exists at all.
  static void lockWeaponOperate();

  // A box over the battle: stopping is the battle's own stop (TipBattle),
  // resuming takes the dim layer (tag 6666) off the battle layer and gives
  // the battle back through its resume, which waits for the last cover.
  static void stopBattle();
  static void resumeBattle();

  // The callers' sequence: new box of `kind` with `text` (and the weapon id
  // for kind 7), buttons off, slid in from above, added to `parent` at z.
  // Null (logged) without a parent or when the box cannot be built.
  static TipLayerSingle* show(engine::Node* parent, int z, int kind, const std::string& text, int param = 0);
  // A box in battle: stops the battle, dims it (tag 77777 on the battle logic
  // node for kind 6, tag 6666 on the battle layer otherwise) and shows the
  // box on the battle layer at z 1.
  static TipLayerSingle* showInBattle(int kind, const std::string& text);

  // The kinds with a row of their own in the table above.
  static bool isKnownKind(int kind);
  // Kinds with OK and back only; the others also have Cancel.
  static bool isOneButtonKind(int kind);
  // A weapon an unlock tip can offer: 1..10.
  static bool isUnlockableWeapon(int id) { return id >= 1 && id <= 10; }

  // The light, window, banner and backing of the unlock boxes (kind 7 and
  // the prop-unlock box), added to `content` at z 0; `banner` is the title
  // image.
  static void addUnlockWindow(engine::Node* content, const char* banner);

 private:
  void buildButtons(engine::Node* menu, int kind);
  void buyUnlockedWeapon();
  void leaveEndlessRun();
  static void reopenMallPage(bool weaponPage);
  static void useBoughtProp();
};

// A panel that grows in and shrinks out of the window centre. No screen uses
// it yet.
class WindowVary : public quvora::qvLayer {
 public:
  static WindowVary* create();
  // From nothing to full size in 0.2 s.
  void scaleIn();
  // Down to nothing in 0.2 s, then windowDisapper.
  void scaleOut();
  // Removes the panel (with cleanup).
  void windowDisapper(engine::Node* node);
};

}  // namespace quvora
