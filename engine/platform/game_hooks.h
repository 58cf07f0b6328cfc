// What a host (the desktop window, the headless runner) calls into a game:
// the library-load hook (gets the host bridge), the renderer initialisation
// (surface size in pixels; the first call creates and runs the application,
// later ones reload textures after the render device was lost), and, at the
// end of the run, the shutdown that stops everything delivering into the
// engine from other threads before the director goes. Two readers let a
// scripted run check where the game is: the class of the running screen and
// the game's state as one JSON object. Touches, keys, the life cycle and the
// frame go through engine/platform/host_entries.h.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/host_bridge.h"

namespace engine {

struct GameHooks {
  // Answers the interface version. Optional.
  std::function<int(HostBridge* bridge)> onLoad;
  std::function<void(int width, int height)> rendererInit;
  // Called once, while the director and its scheduler are still alive: no
  // worker may deliver into an engine object after it returns. Optional.
  std::function<void()> shutdown;
  // The class name of the running screen ("LogoScene"); empty when unknown.
  // Optional.
  std::function<std::string()> runningScreen;
  // The game's state as one JSON object. Optional.
  std::function<std::string()> stateJson;
  // Where a script's named target stands now, in window pixels (origin
  // top-left): false when there is none ("monster": the live monster nearest
  // the garden). Optional.
  std::function<bool(const std::string& target, float& x, float& y)> aim;
};

}  // namespace engine
