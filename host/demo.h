// A small engine scene the host shows until the game's own entry is wired
// in: a few sprites with actions over a colour layer; the mouse drags a
// marker, the back key exits through destroyApp, the menu key pauses.
#pragma once

#include "host/desktop_host.h"

namespace desktop {

GameHooks demoHooks();

}  // namespace desktop
