// The mall: a full-screen frame over whichever screen opened it, with a
// title, a back button and the two page buttons (weapons, props). A page
// opens on top of the frame; the frame's menu (child tag 100) stays off until
// the page's back button switches it on again.
//
// The opener writes its code in Game::screenId (the registry's "Mall" takes
// it as ScreenArgs::code), switches its own input off and adds the mall. The
// back button gives control back to the screen registered under that code
// (quvora::qvMenuHost); over a battle (codes 1 and 3) it also matches the
// battle's swing sheet to the held weapon. The frame's own touch is never on.
//
// Built on a device that is not low-spec, the mall registers the eight
// "getProp%d" button animations the pages run, and removes them again when
// it goes.
#pragma once

#include <string>

#include "engine/base/color.h"
#include "engine/menu/menu_item.h"
#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "widgets/ScrollView.h"

namespace quvora {

class Mall : public quvora::qvLayer {
 public:
  static constexpr int kTagMenu = 100;
  // Menu item tags.
  static constexpr int kTagBack = 0;
  static constexpr int kTagWeapons = 1;
  static constexpr int kTagProps = 3;
  static constexpr int kAnimationCount = 8;

  ~Mall() override;
  static Mall* create();
  bool init() override;

  // The page buttons.
  void drawMallPage();
  void menuCallback(engine::Ref* sender);

  // "getProp<n>".
  static std::string animationName(int n);
  // The eight "getProp<n>" animations into the animation cache (not on a
  // low-spec device: then false and nothing added), and out again.
  static bool addPropAnimations();
  static void removePropAnimations();

 private:
  // Back: control goes back to the opener registered under `code`.
  void leave(int code);
  bool animationsAdded_ = false;
};

// A card of a mall carousel: a bare node holding the card sprite. It grows
// towards the carousel's rest position, and a tap on it (or the end of a
// snap onto it) makes it the selection of the open page.
class ScrollViewMark : public ScrollViewElement {
 public:
  // Half the pitch, plus two: a card one pitch away is a hair above 1.0.
  static constexpr float kScaleReach = 268;

  static ScrollViewMark* create();
  void clickBtn(int index, float value) override;
  void notifyPosition(float distance, int midIndex) override;

  // The scale at `distance` points from the rest position (< 0: out of reach).
  static float scaleAt(float distance);
};

// What the frame and both pages share.
namespace MallParts {

// "mallChildMap.png" over the whole window, or a plain colour layer of
// `lowSpecColour` on a low-spec device; anchor (0, 0) at z 0.
void addBackground(engine::Node* page, engine::Rgba lowSpecColour);
// The back button ("back.png", pressed image tinted) at (746, H - h - 3),
// tag 0.
engine::MenuItem* addBackButton(engine::Node* menu, engine::Ref* target, engine::MenuCallbackFn selector);
// `title`, anchor (0, 0), centred across the window 15 points below its top.
void addTitle(engine::Node* page, engine::Sprite* title);
// The rotating light behind the cards (not on a low-spec device).
void addLight(engine::Node* page);
// A sprite of the named frame, or the placeholder.
engine::Sprite* frameSprite(const std::string& frameName);
// The message box over a page: the dim layer (tag 1000, z 1), then a box of
// `kind` with `text` sliding in from the top in 0.2 s at z 2.
void showMessage(engine::Node* page, int kind, const std::string& text);
// A settings write of one int and its flush.
void storeInt(const char* key, int value);
// The button sound.
void playButton();

}  // namespace MallParts

}  // namespace quvora
