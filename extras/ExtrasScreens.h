// The extra screens in the screen registry ("SigninScene", "Music", "Help",
// "About", "Chart"). The application installs them at start-up.
#pragma once

namespace quvora {

void installExtrasScreens();

}  // namespace quvora
