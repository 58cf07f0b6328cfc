// Where the pause dialog's window and buttons show, for every screenshot of
// the dialog: three wide buttons down the middle, the two small ones either
// side of the middle one.
#pragma once

#include <vector>

#include "battle_scene/GameMenu.h"
#include "tests/support/screen_capture.h"

namespace qvtest {

inline std::vector<Placed> pauseDialogPlaces(quvora::GameMenu* dialog) {
  engine::Node* menu = dialog ? dialog->childWithTag(quvora::GameMenu::kTagMenu) : nullptr;
  const auto button = [menu](int tag) { return menu ? menu->childWithTag(tag) : nullptr; };
  const engine::Vec2 centre(0.5f, 0.5f);
  return {{"the window", childAt(dialog, 0), {400, 240}, centre},
          {"restart", button(quvora::GameMenu::kRestart), {400, 300}, centre},
          {"leave", button(quvora::GameMenu::kLeave), {400, 240}, centre},
          {"resume", button(quvora::GameMenu::kResume), {400, 180}, centre},
          {"the mall", button(quvora::GameMenu::kMall), {285, 240}, centre},
          {"the settings", button(quvora::GameMenu::kSound), {520, 240}, centre}};
}

}  // namespace qvtest
