// The application on an engine that is already set up without a window (the
// end-to-end runs and the screenshot gallery): started the way the host
// starts it, and ended as at the end of its process.
#pragma once

namespace engine {
class HostBridge;
}

namespace quvora::app {

// The library-load hook, then what the first renderer initialisation does
// for an 800x480 surface, on a director that already has its view.
void startOnHeadlessView(engine::HostBridge* bridge);
// The application, the stage and the process-wide game state gone; the
// director, the data folder and the resource tree stay.
void endApplication();

}  // namespace quvora::app
