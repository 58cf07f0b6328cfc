// The front end's screens in the screen registry: "LogoScene", "EntryScene"
// and "LoadingScene". The application installs them at start-up.
#pragma once

namespace quvora {

void installFrontendScreens();

}  // namespace quvora
