// What the host calls into the game: the library-load hook (gets the host
// bridge) and the renderer initialisation (surface size in pixels; the
// first call creates and runs the application, later ones reload textures
// after the render device was lost). Touches, keys, the life cycle and the
// frame go through engine/platform/host_entries.h.
#pragma once

#include <functional>

#include "engine/platform/host_bridge.h"

namespace desktop {

struct GameHooks {
  std::function<int(engine::HostBridge* bridge)> onLoad;
  std::function<void(int width, int height)> rendererInit;
};

}  // namespace desktop
