// How the game starts: the logo screen as the first screen, its hand-over to
// the online login and the sign-in day rule it asks. The front end's screens themselves
// are installed in the registry by installScreenWiring.
#pragma once

namespace quvora::app {

void installFrontendFlow();
void removeFrontendFlow();

}  // namespace quvora::app
