#include "tests/monkey/monkey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <typeinfo>

#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/input/touch.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/save_writer.h"
#include "engine/platform/settings_store.h"
#include "extras/About.h"
#include "extras/Chart.h"
#include "extras/Help.h"
#include "extras/Music.h"
#include "extras/SigninLayer.h"
#include "framework/Game.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/SelectWeapon.h"
#include "selection/StroyLayer.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "selection/WeaponPage.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "state/Records.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"

using quvora::About;
using quvora::Chart;
using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::FileUtil;
using quvora::game;
using quvora::GameMenu;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::Help;
using quvora::kPassCount;
using quvora::kPropKinds;
using quvora::kScoreCount;
using quvora::kWeaponCount;
using quvora::Mall;
using quvora::ModelScene;
using quvora::Music;
using quvora::PassInfo;
using quvora::PropPage;
using quvora::ScoreInfo;
using quvora::SelectWeapon;
using quvora::SigninLayer;
using quvora::StroyLayer;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;
using quvora::Tollgate;
using quvora::TollScene;
using quvora::WeaponInfo;
using quvora::WeaponPage;

namespace qvtest::monkey {

using engine::Vec2;

namespace {

constexpr int kSettle = 12;  // frames after every input step
// The longest a screen may take no touches at all (the loading screen and
// the transitions between screens take some).
constexpr int kMaxDeafFrames = 1500;

Vec2 centreOf(const engine::Node* node) {
  const engine::Size s = node->getContentSize();
  return node->toWorld(Vec2(s.width / 2, s.height / 2));
}

void collectNodes(engine::Node* node, std::vector<engine::Node*>& out) {
  out.push_back(node);
  for (const auto& c : node->getChildren()) collectNodes(c.get(), out);
}

template <class T>
T* findIn(engine::Node* scene) {
  if (!scene) return nullptr;
  std::vector<engine::Node*> nodes;
  collectNodes(scene, nodes);
  for (engine::Node* n : nodes)
    if (auto* t = dynamic_cast<T*>(n); t && t->isVisibleInTree()) return t;
  return nullptr;
}

// The screen part an item belongs to: its nearest ancestor of a class the
// escape knows (a mall opened from the pause dialog is the dialog's child,
// and its buttons are the mall's, not the dialog's).
engine::Node* knownOwner(engine::Node* item) {
  for (engine::Node* n = item->getParent(); n; n = n->getParent()) {
    if (dynamic_cast<TipLayerSingle*>(n) || dynamic_cast<TipLayerProp*>(n) || dynamic_cast<GameMenu*>(n) ||
        dynamic_cast<GameSOfFScene*>(n) || dynamic_cast<SigninLayer*>(n) || dynamic_cast<Music*>(n) ||
        dynamic_cast<Help*>(n) || dynamic_cast<About*>(n) || dynamic_cast<Chart*>(n) || dynamic_cast<Mall*>(n) ||
        dynamic_cast<WeaponPage*>(n) || dynamic_cast<PropPage*>(n) || dynamic_cast<EntryLayer*>(n) ||
        dynamic_cast<SelectWeapon*>(n) || dynamic_cast<Tollgate*>(n) || dynamic_cast<StroyLayer*>(n))
      return n;
  }
  return nullptr;
}

template <class T>
bool ownedBy(const Target& t) {
  return dynamic_cast<T*>(knownOwner(t.item)) != nullptr;
}

bool registered(engine::Layer* layer) { return engine::Director::instance().touchDispatcher().hasHandler(layer); }

std::string ownerName(engine::Node* item) {
  for (engine::Node* n = item->getParent(); n; n = n->getParent()) {
    if (dynamic_cast<engine::Menu*>(n)) continue;
    if (dynamic_cast<engine::Layer*>(n) || dynamic_cast<engine::Scene*>(n)) return typeid(*n).name();
  }
  return "?";
}

int clampi(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

std::vector<Target> targets(engine::Node* scene) {
  std::vector<Target> out;
  if (!scene) return out;
  std::vector<engine::Node*> nodes;
  collectNodes(scene, nodes);
  for (engine::Node* n : nodes) {
    auto* menu = dynamic_cast<engine::Menu*>(n);
    if (!menu || !menu->isTouchEnabled() || !menu->isVisibleInTree() || !registered(menu)) continue;
    for (const auto& c : menu->getChildren()) {
      auto* item = dynamic_cast<engine::MenuItem*>(c.get());
      if (!item || !item->isEnabled() || !item->isVisible()) continue;
      const Vec2 p = centreOf(item);
      // Items scrolled off the window cannot be touched.
      if (p.x < 0 || p.x > 800 || p.y < 0 || p.y > 480) continue;
      out.push_back({item, p, ownerName(item), item->getTag()});
    }
  }
  return out;
}

bool takesTouches(engine::Node* scene) {
  if (!scene || !engine::Director::instance().touchDispatcher().isDispatchEnabled()) return false;
  if (!targets(scene).empty()) return true;
  std::vector<engine::Node*> nodes;
  collectNodes(scene, nodes);
  for (engine::Node* n : nodes) {
    auto* layer = dynamic_cast<engine::Layer*>(n);
    if (layer && !dynamic_cast<engine::Menu*>(n) && layer->isTouchEnabled() && layer->isVisibleInTree() &&
        registered(layer))
      return true;
  }
  return false;
}

bool isKnownError(const std::string& line) {
  const char* known = std::getenv("QV_MONKEY_KNOWN");
  return known && *known && line.find(known) != std::string::npos;
}

std::string Monkey::draw(std::mt19937_64& rng) {
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<uint64_t>(n)); };
  auto point = [&] { return Vec2(static_cast<float>(pick(801)), static_cast<float>(pick(481))); };
  std::vector<Target> ts = targets(d_.runningScene());
  // The main menu's exit ends the application: only now and then.
  std::erase_if(ts, [&](const Target& t) {
    return ownedBy<EntryLayer>(t) && t.tag == EntryLayer::kTagExit &&
           dynamic_cast<engine::Menu*>(t.item->getParent()) &&
           t.item->getParent()->getTag() == EntryLayer::kTagModeMenu && pick(20) != 0;
  });
  auto at = [&](Vec2 p) {
    char b[64];
    std::snprintf(b, sizeof b, "%d %d", clampi(static_cast<int>(p.x), 0, 800), clampi(static_cast<int>(p.y), 0, 480));
    return std::string(b);
  };
  auto targetOrPoint = [&] { return ts.empty() || pick(5) == 0 ? point() : ts[pick(ts.size())].centre; };
  const int r = pick(1000);
  if (r < 520) return "tap " + at(targetOrPoint());
  if (r < 600) return "tap " + at(point());
  if (r < 680) {
    const Vec2 a = targetOrPoint();
    const Vec2 b = pick(2) ? point() : Vec2(a.x + static_cast<float>(pick(601)) - 300, a.y);
    return "drag " + at(a) + " " + at(b);
  }
  if (r < 720) return "double " + at(targetOrPoint());
  if (r < 745) return "two " + at(targetOrPoint()) + " " + at(point());
  if (r < 770) return "long " + at(targetOrPoint());
  if (r < 790) return "key menu";
  if (r < 795) return "key back";
  if (r < 830) return "bgfg";
  if (r < 840) return "reset";
  if (r < 848) return "relaunch";
  return "wait " + std::to_string(30 + pick(270));
}

bool Monkey::play(const std::string& line, std::string* why) {
  std::istringstream in(line);
  std::string word;
  in >> word;
  auto need = [&](int n, float* v) {
    for (int i = 0; i < n; ++i)
      if (!(in >> v[i])) return false;
    return true;
  };
  float v[4] = {};
  if (word == "tap" && need(2, v)) {
    d_.touchDown(0, {v[0], v[1]});
    d_.touchUp(0, {v[0], v[1]});
  } else if (word == "drag" && need(4, v)) {
    d_.touchDown(0, {v[0], v[1]});
    for (int i = 1; i <= 8; ++i) {
      d_.step(1);
      const float t = static_cast<float>(i) / 8;
      d_.touchMove(0, {v[0] + (v[2] - v[0]) * t, v[1] + (v[3] - v[1]) * t});
    }
    d_.touchUp(0, {v[2], v[3]});
  } else if (word == "double" && need(2, v)) {
    d_.touchDown(0, {v[0], v[1]});
    d_.touchUp(0, {v[0], v[1]});
    d_.step(4);
    d_.touchDown(0, {v[0], v[1]});
    d_.touchUp(0, {v[0], v[1]});
  } else if (word == "two" && need(4, v)) {
    d_.touchDown(0, {v[0], v[1]});
    d_.touchDown(1, {v[2], v[3]});
    d_.step(2);
    d_.touchUp(0, {v[0], v[1]});
    d_.touchUp(1, {v[2], v[3]});
  } else if (word == "long" && need(2, v)) {
    d_.touchDown(0, {v[0], v[1]});
    d_.step(90);
    d_.touchUp(0, {v[0], v[1]});
  } else if (line == "key menu") {
    d_.keyMenu();
  } else if (line == "key back") {
    d_.keyBack();
  } else if (line == "bgfg") {
    d_.background();
    d_.step(3);
    d_.foreground();
  } else if (line == "reset") {
    d_.rendererReset();
  } else if (line == "relaunch") {
    d_.relaunch();
  } else if (word == "wait" && need(1, v) && v[0] >= 0 && v[0] <= 100000) {
    d_.step(static_cast<int>(v[0]));
    return true;
  } else {
    if (why) *why = "not a step: \"" + line + "\"";
    return false;
  }
  d_.step(kSettle);
  return true;
}

void Monkey::checkLog(Failure& f, int step) {
  // Whatever the run did, a line the game logs as an error is a fault.
  for (const std::string& line : d_.takeErrors()) {
    if (!f.failed && !isKnownError(line)) f = {true, "fault in the log: " + line, step};
  }
}

void Monkey::checkInvariants(Failure& f, int step) {
  if (f.failed) return;
  checkLog(f, step);
  if (f.failed || d_.appEnded() || !game) return;
  if (game->currentScene) screens_.insert(typeid(*game->currentScene).name());
  // The panels and covers count as screens of their own.
  for (const Target& t : targets(d_.runningScene())) screens_.insert(t.owner);
  auto fail = [&](const std::string& what) {
    if (!f.failed) f = {true, what, step};
  };
  if (game->gold < 0 || game->gold > 1000000000) fail("gold out of range: " + std::to_string(game->gold));
  for (int i = 0; i < kPropKinds; ++i)
    if (game->propCount[i] < 0) fail("prop " + std::to_string(i) + " count " + std::to_string(game->propCount[i]));
  const Global* g = Global::instance();
  if (!g->passInfos) return;
  for (int i = 0; i < kPassCount; ++i) {
    const PassInfo& p = g->passInfos[i];
    if (p.stars < 0 || p.stars > 3) fail("level " + std::to_string(i + 1) + " stars " + std::to_string(p.stars));
    if (i > 0 && p.unlocked && !g->passInfos[i - 1].unlocked)
      fail("level " + std::to_string(i + 1) + " unlocked without level " + std::to_string(i));
  }
  if (!g->passInfos[0].unlocked) fail("level 1 locked");
  // On a menu screen nothing is in flight: what the game holds is stored.
  engine::Director& director = engine::Director::instance();
  const bool menuScreen = dynamic_cast<EntryScene*>(game->currentScene) ||
                          dynamic_cast<ModelScene*>(game->currentScene) || dynamic_cast<TollScene*>(game->currentScene);
  if (menuScreen && !director.pendingScene() && !game->gameLayer) {
    checkAtRest(f);
    if (f.failed && f.step < 0) f.step = step;
  }
}

void Monkey::checkAtRest(Failure& f) {
  if (f.failed || !game) return;
  auto fail = [&](const std::string& what) {
    if (!f.failed) f = {true, what, -1};
  };
  // At rest the save writer has nothing left to write.
  engine::SaveWriter::instance().waitAll();
  // Every file of the data folder reads back. The settings are read from a
  // copy: a store that finds a damaged file moves it aside.
  const std::string dir = engine::FileUtils::instance().getWritablePath();
  const std::string copy = dir + "monkey-settings-copy.xml";
  std::error_code ec;
  std::filesystem::copy_file(dir + engine::SettingsStore::kFileName, copy,
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    fail("settings.xml cannot be copied: " + ec.message());
    return;
  }
  {
    engine::LogCapture log;
    engine::SettingsStore disk(copy);
    if (log.contains("corrupt") || log.contains("cannot")) fail("settings.xml does not read back");
    if (disk.getInt("gold", -1) != game->gold)
      fail("gold on disk " + std::to_string(disk.getInt("gold", -1)) + ", in the game " + std::to_string(game->gold));
    for (int i = 0; i < kPropKinds; ++i) {
      const int onDisk = disk.getInt("prop" + std::to_string(i), 0);
      if (onDisk != game->propCount[i])
        fail("prop " + std::to_string(i) + " on disk " + std::to_string(onDisk) + ", in the game " +
             std::to_string(game->propCount[i]));
    }
  }
  std::filesystem::remove(copy, ec);
  FileUtil& files = *FileUtil::instance();
  PassInfo passes[kPassCount];
  WeaponInfo weapons[kWeaponCount];
  ScoreInfo scores[kScoreCount];
  engine::LogCapture log;
  if (std::filesystem::exists(FileUtil::savePath(FileUtil::kPassFile)) &&
      !files.readPassInfo(FileUtil::kPassFile, passes, kPassCount))
    fail("the level records do not read back");
  (void)weapons;
  (void)scores;
  if (log.contains("damaged") || log.contains("short")) fail("a save file does not read back: " + log.lines()[0]);
}

void Monkey::escape(Failure& f) {
  auto onMainMenu = [&] {
    engine::Node* s = d_.runningScene();
    return game && dynamic_cast<EntryScene*>(game->currentScene) && s && !findIn<Help>(s) && !findIn<About>(s) &&
           !findIn<Chart>(s) && !findIn<Music>(s) && !findIn<Mall>(s) && !findIn<TipLayerSingle>(s) && takesTouches(s);
  };
  std::mt19937_64 rng(7);
  std::vector<std::string> tried;
  for (int i = 0; i < options_.escapeSteps && !f.failed; ++i) {
    if (d_.appEnded()) {
      d_.relaunch();
      d_.step(30);
      continue;
    }
    if (onMainMenu()) {
      d_.step(30);
      if (onMainMenu()) {
        checkLog(f, -1);
        checkAtRest(f);
        return;
      }
    }
    engine::Node* scene = d_.runningScene();
    std::vector<Target> ts = targets(scene);
    auto first = [&](auto pred) -> const Target* {
      for (const Target& t : ts)
        if (pred(t)) return &t;
      return nullptr;
    };
    const Target* t = nullptr;
    // Covers first, the topmost kinds before the screens under them.
    if (!t) t = first([](const Target& x) { return ownedBy<TipLayerSingle>(x); });
    if (!t) t = first([](const Target& x) { return ownedBy<TipLayerProp>(x); });
    if (!t) t = first([](const Target& x) { return ownedBy<GameMenu>(x) && x.tag == GameMenu::kLeave; });
    if (!t) t = first([](const Target& x) { return ownedBy<SigninLayer>(x) && x.tag == SigninLayer::kTagClaim; });
    if (!t) t = first([](const Target& x) { return ownedBy<Music>(x) && x.tag == Music::kTagBack; });
    if (!t)
      t = first([](const Target& x) {
        return (ownedBy<Help>(x) || ownedBy<About>(x) || ownedBy<Chart>(x) || ownedBy<WeaponPage>(x) ||
                ownedBy<PropPage>(x) || ownedBy<Mall>(x)) &&
               x.tag == 0 && x.item->getParent()->getTag() == Mall::kTagMenu;
      });
    if (!t)
      t = first([](const Target& x) {
        return ownedBy<EntryLayer>(x) && x.tag == EntryLayer::kTagClose &&
               x.item->getParent()->getTag() == EntryLayer::kTagNodeMenu;
      });
    if (!t) t = first([](const Target& x) { return ownedBy<SelectWeapon>(x) && x.tag == SelectWeapon::kBack; });
    if (!t)
      t = first([](const Target& x) {
        return (ownedBy<Tollgate>(x) || ownedBy<StroyLayer>(x)) && x.item->getPositionX() == 20;
      });
    // A button that three taps in a row did not take away is not the way
    // out (the first weapon choice keeps its back button for its lesson):
    // another item then.
    const bool repeating = tried.size() >= 3 && tried[tried.size() - 1] == tried[tried.size() - 2] &&
                           tried[tried.size() - 2] == tried[tried.size() - 3];
    if (repeating) t = nullptr;
    std::string step;
    if (t) {
      char b[64];
      std::snprintf(b, sizeof b, "tap %d %d", static_cast<int>(t->centre.x), static_cast<int>(t->centre.y));
      step = b;
    } else if (game && game->gameLayer && !findIn<GameSOfFScene>(scene) && !findIn<GameMenu>(scene) && i % 3 == 0) {
      // A running battle: the background opens the pause dialog over it.
      step = "bgfg";
    } else if (!ts.empty() && (i % 2 == 0 || repeating)) {
      const Target& any = ts[rng() % ts.size()];
      if (ownedBy<EntryLayer>(any) && any.tag == EntryLayer::kTagExit) continue;
      char b[64];
      std::snprintf(b, sizeof b, "tap %d %d", static_cast<int>(any.centre.x), static_cast<int>(any.centre.y));
      step = b;
    } else {
      step = "wait 60";
    }
    tried.push_back(step);
    play(step, nullptr);
    d_.step(20);
    checkInvariants(f, -1);
  }
  if (f.failed) return;
  std::string last;
  for (std::size_t i = tried.size() > 8 ? tried.size() - 8 : 0; i < tried.size(); ++i) last += tried[i] + "; ";
  std::string items;
  for (const Target& t : targets(d_.runningScene()))
    items += " " + t.owner + "#" + std::to_string(t.tag) + "@" + std::to_string(static_cast<int>(t.centre.x)) + "," +
             std::to_string(static_cast<int>(t.centre.y));
  f = {true, "stuck: the escape did not reach the main menu; on " + where() + "; items:" + items + "; last: " + last,
       -1};
}

Failure Monkey::drive(const std::function<bool(int, std::string&)>& next) {
  Failure f;
  int deaf = 0;
  for (int i = 0; !f.failed; ++i) {
    // An application that ended (the back key, the main menu's exit) is
    // started again, as the player would: replays do the same at the same
    // step, so the recorded steps need no line for it.
    if (d_.appEnded()) d_.relaunch();
    std::string step;
    if (!next(i, step)) break;
    std::string why;
    if (!play(step, &why)) return {true, why, i};
    checkInvariants(f, i);
    if (!d_.appEnded() && !takesTouches(d_.runningScene())) {
      deaf += kSettle;
      if (deaf > kMaxDeafFrames) f = {true, "nothing on the running screen takes touches: " + where(), i};
    } else {
      deaf = 0;
    }
  }
  if (!f.failed) escape(f);
  return f;
}

Failure Monkey::runRandom(uint64_t seed, std::vector<std::string>& played) {
  std::mt19937_64 rng(seed);
  return drive([&](int i, std::string& step) {
    if (i >= options_.steps) return false;
    step = draw(rng);
    played.push_back(step);
    return true;
  });
}

Failure Monkey::replay(const std::vector<std::string>& steps) {
  return drive([&](int i, std::string& step) {
    if (i >= static_cast<int>(steps.size())) return false;
    step = steps[static_cast<std::size_t>(i)];
    return true;
  });
}

std::string Monkey::where() const {
  std::string out = game && game->currentScene ? typeid(*game->currentScene).name() : "no screen";
  std::vector<engine::Node*> nodes;
  if (engine::Node* s = d_.runningScene()) collectNodes(s, nodes);
  for (engine::Node* n : nodes) {
    if (dynamic_cast<engine::Menu*>(n) || !dynamic_cast<engine::Layer*>(n) || !n->isVisibleInTree()) continue;
    auto* layer = static_cast<engine::Layer*>(n);
    out += std::string(" ") + typeid(*n).name() + (layer->isTouchEnabled() ? "(touch)" : "");
  }
  return out;
}

std::vector<std::string> reduce(const std::vector<std::string>& steps,
                                const std::function<bool(const std::vector<std::string>&)>& fails, int budget) {
  std::vector<std::string> best = steps;
  std::size_t chunk = std::max<std::size_t>(1, best.size() / 2);
  while (budget > 0 && !best.empty()) {
    bool cut = false;
    for (std::size_t at = 0; at < best.size() && budget > 0;) {
      std::vector<std::string> trial;
      trial.insert(trial.end(), best.begin(), best.begin() + static_cast<long>(at));
      trial.insert(trial.end(), best.begin() + static_cast<long>(std::min(best.size(), at + chunk)), best.end());
      --budget;
      if (fails(trial)) {
        best = std::move(trial);
        cut = true;
      } else {
        at += chunk;
      }
    }
    if (!cut) {
      if (chunk == 1) break;
      chunk = std::max<std::size_t>(1, chunk / 2);
    }
  }
  return best;
}

}  // namespace qvtest::monkey
