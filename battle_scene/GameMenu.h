// The pause dialog: resume, restart, leave, the mall and the sound settings,
// over the dimmed battle. GameLayer::switchScene brings it in; it is the
// mall's and the sound panel's host while it is open (opener code 3).
#pragma once

#include "framework/qvLayer.h"
#include "framework/qvMenuHost.h"

namespace engine {
class Node;
class Ref;
}  // namespace engine

namespace quvora {

class GameMenu : public quvora::qvLayer, public quvora::qvMenuHost {
 public:
  // Button tags.
  enum { kResume = 0, kRestart = 1, kLeave = 2, kMall = 3, kSound = 4 };
  static constexpr int kTagMenu = 100;
  // The opener code the mall gets from the dialog.
  static constexpr int kMallCode = 3;

  GameMenu();
  ~GameMenu() override;

  static GameMenu* create();
  bool init() override;
  void drawMenu();

  // The dialog's buttons (the child with tag 100) on / off.
  void enableMenu() override;
  void disEnableMenu() override;

  // The ends of the slide-in and of the swing: the buttons come on after both.
  void popBoxCallback(engine::Node* node);
  void swingCallback(engine::Node* node);
  // The end of the sound panel's slide-in: its menu (tag 100) on. It reads
  // nothing but the panel.
  void musicCallBack(engine::Node* panel);

  void menuCallback(engine::Ref* sender);
};

}  // namespace quvora
