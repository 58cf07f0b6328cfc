// The front end's screens in the screen registry ("LogoScene",
// "EntryScene"), the logo screen as the first screen, and the logo screen's
// hand-over to the online login.
#pragma once

namespace quvora::app {

void installFrontendScreens();
void removeFrontendScreens();

}  // namespace quvora::app
