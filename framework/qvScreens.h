// The screen registry: how a lower folder opens a screen that lives above it.
// Each screen folder's factories are installed at start-up (from app/), and a
// caller asks for a screen by name with the arguments it needs, then shows it
// as it would show the object it built itself:
//
//   if (auto* grid = quvora::qvScreens::create<quvora::qvScene>("TollScene", {.level = 9}))
//     stage->relpaceScene(old, grid);
//
// The names are the screens' class names ("EntryScene", "TollScene",
// "ModelScene", "GameScene", "WeaponPage", "PropPage", "Mall", ...). A name
// with no factory gives null and one log line, so a half-built game degrades
// to "nothing opens" rather than a crash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/node.h"

namespace quvora {

struct ScreenArgs {
  int level = 0;  // a level or endless round, where the screen takes one
  int code = 0;   // an opener code (the mall's and music panel's screen ids, ...)
};

class qvScreens {
 public:
  // Returns an autoreleased node, or null when the screen could not be built.
  using Factory = std::function<engine::Node*(const ScreenArgs&)>;

  // The pictures a screen builds with (texture-cache keys), for the screen
  // before it to ask for ahead (framework/qvPicturesAhead.h).
  using Pictures = std::function<std::vector<std::string>(const ScreenArgs&)>;

  // Installs (or replaces) the factory for `name`; an empty factory removes it.
  static void install(const std::string& name, Factory factory);
  // Installs (or, when empty, removes) the picture list of `name`.
  static void installPictures(const std::string& name, Pictures pictures);
  // The pictures of `name`; none when it has no list.
  static std::vector<std::string> pictures(const std::string& name, const ScreenArgs& args = {});
  static bool has(const std::string& name);
  // Forgets every factory and picture list (tests start from a clean
  // registry).
  static void clear();

  static engine::Node* createNode(const std::string& name, const ScreenArgs& args = {});
  // The screen as T, or null (with a log line) when it is missing or not a T.
  template <class T>
  static T* create(const std::string& name, const ScreenArgs& args = {}) {
    engine::Node* node = createNode(name, args);
    if (!node) return nullptr;
    T* typed = dynamic_cast<T*>(node);
    if (!typed) reportWrongType(name);
    return typed;
  }

 private:
  static void reportWrongType(const std::string& name);
};

}  // namespace quvora
