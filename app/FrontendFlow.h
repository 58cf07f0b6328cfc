// How the game starts: the logo screen as the first screen, and the logo
// screen's hand-over to the online login. The front end's screens themselves
// are installed in the registry by installScreenWiring.
#pragma once

namespace quvora::app {

void installFrontendFlow();
void removeFrontendFlow();

}  // namespace quvora::app
