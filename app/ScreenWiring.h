// The screen registry's factories: every screen folder's screens, installed
// at start-up so that the folders below them can open them by name.
#pragma once

namespace quvora::app {

void installScreenWiring();

}  // namespace quvora::app
