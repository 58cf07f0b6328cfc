// The game's entries in the desktop host's form.
#pragma once

#include "app/entry.h"
#include "host/game_hooks.h"

namespace quvora::app {

inline desktop::GameHooks gameHooks() {
  return {[](engine::HostBridge* bridge) { return onLibraryLoad(bridge); }, onRendererInit};
}

}  // namespace quvora::app
