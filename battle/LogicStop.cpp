// Stopping the battle under the screens that cover it, and giving it back.
#include <iterator>

#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"

namespace quvora {

namespace {

void setLayerTouch(bool on) {
  if (BattleView* view = game ? BattleView::current() : nullptr) view->battleLayer()->setTouchEnabled(on);
}

}  // namespace

GameLogic::CoverInput GameLogic::coverInput(Cover cover) {
  CoverInput input;
  // The mall and the trial box hold the node too: its animations wait.
  input.pausesNode = cover == Cover::kMall || cover == Cover::kTrial;
  return input;
}

void GameLogic::pushCover(Cover kind, CoverInput input) {
  if (!coverStopped_ && input.stops) savedStopped = isStopped;
  covers_.push_back({kind, input});
  applyCovers();
}

void GameLogic::stopBattle(Cover cover) { pushCover(cover, coverInput(cover)); }

void GameLogic::resumeBattle(Cover cover) {
  for (auto it = covers_.rbegin(); it != covers_.rend(); ++it) {
    if (it->kind != cover) continue;
    covers_.erase(std::next(it).base());
    applyCovers();
    return;
  }
  if (!covers_.empty()) {
    engine::log(engine::LogLevel::kError, "battle: a resume found no cover of its kind; %zu covers stay",
                covers_.size());
    return;
  }
  // A stop made by hand (without stopBattle) counts as one cover.
  isStopped = savedStopped;
  applyCovers();
}

void GameLogic::holdForLesson(CoverInput input) {
  for (CoverEntry& c : covers_) {
    if (c.kind != Cover::kLesson) continue;
    if (!coverStopped_ && input.stops) savedStopped = isStopped;
    c.input = input;
    applyCovers();
    return;
  }
  pushCover(Cover::kLesson, input);
}

void GameLogic::endLesson() {
  for (const CoverEntry& c : covers_)
    if (c.kind == Cover::kLesson) {
      resumeBattle(Cover::kLesson);
      return;
    }
}

int GameLogic::boxCovers() const {
  int n = 0;
  for (const CoverEntry& c : covers_) n += c.kind != Cover::kLesson;
  return n;
}

void GameLogic::applyCovers() {
  stopDepth = static_cast<int>(covers_.size());
  bool touch = true, bar = true, pause = false, stop = false;
  for (const CoverEntry& c : covers_) {
    touch = touch && c.input.battleTouch;
    bar = bar && c.input.propBar;
    pause = pause || c.input.pausesNode;
    stop = stop || c.input.stops;
  }
  if (stop) {
    isStopped = true;
  } else if (coverStopped_) {
    isStopped = savedStopped;  // the last cover that stopped it went
  }
  coverStopped_ = stop;
  if (pause && !coverPausedNode_) {
    pauseNode();
    coverPausedNode_ = true;
  } else if (!pause && coverPausedNode_) {
    resumeNode();
    coverPausedNode_ = false;
  }
  // During the countdown its end switches the input on.
  if (countdownRunning) {
    touch = false;
    bar = false;
  }
  if (bar)
    enableMenu();
  else
    disEnableMenu();
  setLayerTouch(touch);
}

}  // namespace quvora
