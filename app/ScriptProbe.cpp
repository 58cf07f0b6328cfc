#include "app/ScriptProbe.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "engine/director/director.h"
#include "engine/director/node_probe.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"
#include "selection/Mall.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"

namespace quvora::app {
namespace {

GameLogic* liveBattle() {
  if (!game || !game->gameLayer || !game->gameLayer->gameLogic) return nullptr;
  // The logic node counts only while its screen is on the stage.
  if (!game->gameLayer->isRunning()) return nullptr;
  return game->gameLayer->gameLogic;
}

template <class T>
bool holdsA(const engine::Node* node) {
  if (!node || !node->isVisible()) return false;
  if (dynamic_cast<const T*>(node)) return true;
  for (const auto& c : node->getChildren())
    if (c && holdsA<T>(c.get())) return true;
  return false;
}

bool holdsTag(const engine::Node* node, int tag) {
  if (!node || !node->isVisible()) return false;
  if (node->getTag() == tag) return true;
  for (const auto& c : node->getChildren())
    if (c && holdsTag(c.get(), tag)) return true;
  return false;
}

bool takesTouches(const engine::Node* node) {
  if (!node || !node->isVisible()) return false;
  if (const auto* layer = dynamic_cast<const engine::Layer*>(node); layer && layer->isTouchEnabled()) return true;
  for (const auto& c : node->getChildren())
    if (c && takesTouches(c.get())) return true;
  return false;
}

bool alive(const Enemy* e) { return e && !e->isDead && e->body; }

// Tiles between the monster and the garden along its path: what is left to
// walk for a walker, what it has walked away for a carrier.
int stepsFromGarden(const Enemy& e) {
  const int left = e.pathTileCount() - 1 - e.pathIndex;
  return e.returning ? e.pathIndex : (left > 0 ? left : 0);
}

std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", std::isfinite(v) ? v : 0.0f);
  return buf;
}

std::string flag(bool b) { return b ? "true" : "false"; }

std::string battleJson(GameLogic* logic) {
  std::string out = "{\"monsters\":[";
  bool first = true;
  if (logic->enemyArray) {
    for (std::size_t i = 0; i < logic->enemyArray->count(); ++i) {
      const Enemy* e = logic->enemyArray->at(i);
      if (!alive(e)) continue;
      const engine::Vec2 c = engine::windowCentre(*e->body);
      out += first ? "" : ",";
      first = false;
      out += "{\"index\":" + std::to_string(i) + ",\"kind\":" + std::to_string(e->kind) +
             ",\"boss\":" + flag(e->isBoss) + ",\"x\":" + number(c.x) + ",\"y\":" + number(c.y) +
             ",\"hp\":" + number(e->hitPoints) + ",\"carrying\":" + flag(e->carrying) +
             ",\"stunned\":" + flag(e->isStunned) + "}";
    }
  }
  out += "],\"vegetables\":" + std::to_string(logic->vegetablesLeft);
  out += ",\"rage\":" + number(logic->rageGauge);
  out += ",\"rageLevel\":" + std::to_string(logic->rageLevel);
  out += ",\"wave\":" + std::to_string(game->gameMode == 0 ? game->waveNumber : 0);
  out += ",\"round\":" + std::to_string(game->gameMode == 1 ? game->level : 0);
  out += ",\"tutorialStep\":" + std::to_string(Global::instance()->guideStep);
  out += ",\"cover\":\"" + battleCover() + "\"}";
  return out;
}

}  // namespace

std::string battleCover() {
  GameLogic* logic = liveBattle();
  if (!logic) return "";
  const engine::Node* layer = game->gameLayer;
  const engine::Node* screen = engine::Director::instance().runningScene();
  if (holdsA<GameSOfFScene>(layer)) return "result";
  if (holdsA<GameMenu>(layer)) return "pause dialog";
  if (holdsA<Mall>(screen)) return "mall";
  if (holdsA<TipLayerSingle>(screen) || holdsA<TipLayerProp>(screen) || holdsTag(logic, GameLogic::kTagTrialBox))
    return "message box";
  if (holdsTag(logic, GameLogic::kTagGuideBubble)) return "lesson";
  if (logic->countdownRunning) return "countdown";
  return "none";
}

bool monsterNearestGarden(engine::Vec2& at) {
  GameLogic* logic = liveBattle();
  if (!logic || !logic->enemyArray) return false;
  const Enemy* best = nullptr;
  for (const Enemy* e : *logic->enemyArray)
    if (alive(e) && (!best || stepsFromGarden(*e) < stepsFromGarden(*best))) best = e;
  if (!best) return false;
  at = engine::windowCentre(*best->body);
  return true;
}

std::string scriptStateFields() {
  GameLogic* logic = liveBattle();
  std::string out = ",\"battle\":" + (logic ? battleJson(logic) : std::string("null"));
  const engine::Node* stage = engine::Director::instance().runningScene();
  out += ",\"touchable\":" + flag(takesTouches(stage));
  out += ",\"nodes\":[";
  bool first = true;
  for (const engine::TaggedNode& n : engine::taggedNodes(stage)) {
    out += first ? "" : ",";
    first = false;
    out += "{\"tag\":" + std::to_string(n.tag) + ",\"x\":" + number(n.centre.x) + ",\"y\":" + number(n.centre.y) +
           ",\"visible\":" + flag(n.visible) + "}";
  }
  return out + "]";
}

}  // namespace quvora::app
