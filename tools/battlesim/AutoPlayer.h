// Simple players for a battle on a headless fixture: the first battle's
// lessons answered as they come, OK on the message box on top, a tap on the
// first live monster. The battle simulator runs its policies with them, and
// an end-to-end run of the whole application can play a battle with them.
#pragma once

#include "engine/base/geometry.h"

namespace quvora {
class GameLogic;
}  // namespace quvora
namespace engine {
class Menu;
class Node;
namespace testing {
class HeadlessFixture;
}
}  // namespace engine

namespace battlesim {

// The battle's logic node, or null while no battle is shown.
quvora::GameLogic* battleLogic();

// Activates item `tag` of `menu` the way a finger would: only when the menu
// takes touches and the item is on and shown.
bool press(engine::Menu* menu, int tag);
// The first menu below `node` in tree order, or null.
engine::Menu* firstMenu(engine::Node* node);
// The message box on top (a tip box, a prop box or the trial box), or null.
engine::Node* topBox(engine::Node* root);
// The item tag of a box's button: the trial box's only button, its OK, is
// item 1; the message boxes number theirs from 0.
int boxItem(engine::Node* box, int button);
// A node's centre in design points.
engine::Vec2 centreOf(const engine::Node* node);

class AutoPlayer {
 public:
  static constexpr int kOk = 0;

  explicit AutoPlayer(engine::testing::HeadlessFixture& fx) : fx_(fx) {}

  // Gives the tutorial's current step the tap or bar press that its row says
  // leaves it (battle/TutorialSteps.cpp), once, as soon as what it points at
  // is there: the first monster, the bubble, the prop's button or the hint.
  // Call once a frame.
  void answerLesson();
  // Presses OK on the box on top once it has stood `frames` frames. Call
  // once a frame.
  void answerBoxes(int frames);
  // Taps the first live monster whose body shows; false when there is none.
  bool strikeFirstMonster();

  bool tapEnemy(int index);
  bool tapNodeTagged(int tag);

 private:
  engine::testing::HeadlessFixture& fx_;
  int boxFrames_ = 0;
  int lessonDone_ = -2;
};

}  // namespace battlesim
