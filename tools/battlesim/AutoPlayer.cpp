#include "tools/battlesim/AutoPlayer.h"

#include <vector>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/TutorialSteps.h"
#include "battle_scene/GameLayer.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/qvLayer.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"

using quvora::Enemy;
using quvora::game;
using quvora::GameLogic;
using quvora::Global;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;

namespace battlesim {

namespace {

constexpr int kTrialBoxTag = 3333;

// Adds matches in tree order, a node before its children, so front() is the first one met and
// back() the last. `node` must not be null.
template <class T>
void collect(engine::Node* node, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
  for (const auto& c : node->getChildren()) collect(c.get(), out);
}

void collectTagged(engine::Node* node, int tag, std::vector<engine::Node*>& out) {
  if (node->getTag() == tag) out.push_back(node);
  for (const auto& c : node->getChildren()) collectTagged(c.get(), tag, out);
}

}  // namespace

GameLogic* battleLogic() { return game && game->gameLayer ? game->gameLayer->gameLogic : nullptr; }

engine::Menu* firstMenu(engine::Node* node) {
  std::vector<engine::Menu*> menus;
  collect(node, menus);
  return menus.empty() ? nullptr : menus.front();
}

bool press(engine::Menu* menu, int tag) {
  if (!menu || !menu->isTouchEnabled() || !menu->isVisible()) return false;
  auto* item = dynamic_cast<engine::MenuItem*>(menu->childWithTag(tag));
  if (!item || !item->isEnabled() || !item->isVisible()) return false;
  item->activate();
  return true;
}

int boxItem(engine::Node* box, int button) {
  if (box && box->getTag() == kTrialBoxTag && button == AutoPlayer::kOk) return 1;
  return button;
}

engine::Node* topBox(engine::Node* root) {
  if (!root) return nullptr;
  std::vector<quvora::qvLayer*> layers;
  collect(root, layers);
  engine::Node* top = nullptr;
  for (quvora::qvLayer* l : layers)
    if (dynamic_cast<TipLayerSingle*>(l) || dynamic_cast<TipLayerProp*>(l)) top = l;
  // A trial box wins over a tip or prop box, wherever the two stand in the tree.
  std::vector<engine::Node*> trial;
  collectTagged(root, kTrialBoxTag, trial);
  if (!trial.empty()) top = trial.back();
  return top;
}

engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
}

// True means that a tap was sent to the body's centre, not that it hit. The test for a negative
// index comes before the cast, which would turn -1 into a huge number.
bool AutoPlayer::tapEnemy(int index) {
  GameLogic* l = battleLogic();
  if (!l || !l->enemyArray || index < 0 || static_cast<std::size_t>(index) >= l->enemyArray->count()) return false;
  Enemy* e = l->enemyArray->at(static_cast<std::size_t>(index));
  if (e->isDead || !e->body) return false;
  fx_.tap(centreOf(e->body));
  return true;
}

bool AutoPlayer::tapNodeTagged(int tag) {
  std::vector<engine::Node*> found;
  collectTagged(fx_.scene(), tag, found);
  if (found.empty()) return false;
  fx_.tap(centreOf(found.front()));
  return true;
}

void AutoPlayer::answerLesson() {
  const int step = Global::instance()->guideStep;
  if (step < 0 || step == lessonDone_) return;
  const quvora::TutorialStep* row = quvora::tutorialStepOfAnyLevel(step);
  if (!row) return;
  bool done = false;
  switch (row->leftBy.cue) {
    case quvora::TutorialCue::kStrike:
      done = tapEnemy(0);
      break;
    case quvora::TutorialCue::kBubbleTap:
    case quvora::TutorialCue::kBubbleOnMap:
      done = tapNodeTagged(GameLogic::kTagGuideBubble);
      break;
    case quvora::TutorialCue::kPropPress:
      if (GameLogic* l = battleLogic())
        done = press(dynamic_cast<engine::Menu*>(l->childWithTag(GameLogic::kTagPropBarMenu)), row->prop);
      break;
    case quvora::TutorialCue::kHintTap:
      done = tapNodeTagged(GameLogic::kTagRoadblockHint);
      break;
    default:
      break;
  }
  if (done) lessonDone_ = step;
}

void AutoPlayer::answerBoxes(int frames) {
  if (engine::Node* box = topBox(fx_.scene())) {
    // With `frames` at 30 the press comes on the 30th call in a row that finds a box. If it fails,
    // the count stays past the limit, so each later call tries again until the button is on.
    if (++boxFrames_ >= frames && press(firstMenu(box), boxItem(box, kOk))) boxFrames_ = 0;
  } else {
    boxFrames_ = 0;
  }
}

bool AutoPlayer::strikeFirstMonster() {
  GameLogic* l = battleLogic();
  if (!l || !l->enemyArray) return false;
  // tapEnemy turns down a dead monster, and the search then moves on to the next one.
  for (std::size_t i = 0; i < l->enemyArray->count(); ++i)
    if (l->enemyArray->at(i)->body && l->enemyArray->at(i)->body->isVisible() && tapEnemy(static_cast<int>(i)))
      return true;
  return false;
}

}  // namespace battlesim
