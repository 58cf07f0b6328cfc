#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/ScriptProbe.h"
#include "app/entry.h"
#include "app/game_hooks.h"
#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "engine/director/director.h"
#include "engine/effects/transition.h"
#include "engine/platform/save_writer.h"
#include "framework/Game.h"
#include "framework/qvLayer.h"
#include "online/GSConnection.h"
#include "online/HttpClient.h"
#include "state/Global.h"

namespace quvora::app {
namespace {

// "LogoScene" from the dynamic type; a namespace, if any, is dropped.
std::string className(const engine::Node& node) {
  const char* mangled = typeid(node).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && plain ? plain.get() : mangled;
  if (const auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// Whether `target` is `node` or below it. Only addresses are compared:
// `target` may already be gone.
bool holds(const engine::Node* node, const void* target, int depth = 0) {
  if (!node || depth > 8) return false;
  if (node == target) return true;
  for (const auto& child : node->getChildren())
    if (holds(child.get(), target, depth + 1)) return true;
  if (const auto* slide = dynamic_cast<const engine::TransitionSlide*>(node))
    return holds(slide->incomingScene(), target, depth + 1);
  return false;
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

void stopOnlineClient() {
  // The connection only holds settings and its reply state; the client owns
  // the threads and the delivery timer on the director's scheduler.
  GSConnection::purgeSharedInstance();
  HttpClient::destroyInstance();
}

std::string runningScreenName() {
  const Game* g = Game::getInstance();
  if (!g || !g->currentScene) return "";
  // The stage's screen counts only while it is on the director's stage (after
  // the end of the run, the stage's pointer may name a screen that is gone).
  if (!holds(engine::Director::instance().runningScene(), g->currentScene)) return "";
  return className(*g->currentScene);
}

std::string gameStateJson() {
  const Game* g = Game::getInstance();
  std::string out = "{\"screen\":" + quoted(runningScreenName());
  out += ",\"mode\":" + std::to_string(g ? g->gameMode : 0);
  out += ",\"level\":" + std::to_string(g ? g->level : 0);
  out += ",\"battleStatus\":" + std::to_string(g ? g->battleStatus : 0);
  out += ",\"gold\":" + std::to_string(g ? g->gold : 0);
  out += ",\"props\":[";
  for (int i = 0; i < kPropKinds; ++i) out += (i ? "," : "") + std::to_string(g ? g->propCount[i] : 0);
  out += "],\"levels\":[";
  // The level records as the game holds them (the defaults until the main
  // menu's state load has read the save file).
  PassInfo defaults[kPassCount];
  defaultPassInfo(defaults, kPassCount);
  const PassInfo* held = Global::instance()->passInfos;
  const PassInfo* passes = held ? held : defaults;
  for (int i = 0; i < kPassCount; ++i) {
    if (i) out += ",";
    out += "{\"level\":" + std::to_string(i + 1) + ",\"stars\":" + std::to_string(passes[i].stars) +
           ",\"locked\":" + (passes[i].unlocked ? "false" : "true") + "}";
  }
  return out + "]" + scriptStateFields() + "}";
}

engine::GameHooks gameHooks() {
  engine::GameHooks h;
  h.onLoad = [](engine::HostBridge* bridge) { return onLibraryLoad(bridge); };
  h.rendererInit = onRendererInit;
  h.shutdown = [] {
    // Coins still flying to the HUD are the player's. The battle would pay
    // them as it leaves the scene, but at the end of a process that comes
    // after the last save (or after the stage has gone), so they are paid
    // here, before the saves are waited for.
    if (game && game->gameLayer && game->gameLayer->gameLogic) game->gameLayer->gameLogic->payDropsInFlight();
    stopOnlineClient();
    engine::SaveWriter::instance().waitAll();  // the process ends next
  };
  h.runningScreen = runningScreenName;
  h.stateJson = gameStateJson;
  h.aim = [](const std::string& target, float& x, float& y) {
    engine::Vec2 at;
    if (target != "monster" || !monsterNearestGarden(at)) return false;
    x = at.x;
    y = at.y;
    return true;
  };
  return h;
}

}  // namespace quvora::app
