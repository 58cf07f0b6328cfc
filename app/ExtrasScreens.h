// The extra screens in the screen registry ("SigninScene"), and the sign-in
// day rule the logo screen asks before it opens the sign-in screen.
#pragma once

namespace quvora::app {

void installExtrasScreens();
void removeExtrasScreens();

}  // namespace quvora::app
