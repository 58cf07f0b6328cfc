// The entry points a host (the desktop executable, the headless runner)
// calls into the engine, one per host event. Touches are in window pixels,
// origin top-left; the view converts them to design points.
#pragma once

#include "engine/input/keys.h"
#include "engine/platform/host_bridge.h"

namespace engine::host {

// The library-load hook's answer (the activity's interface version).
constexpr int kLoadVersion = 0x00010004;

// The library-load hook: hands the host's bridge to the engine (it becomes
// HostBridge::current()) and answers kLoadVersion.
int onLoad(HostBridge* bridge);

void touchesBegin(int id, float x, float y);
void touchesMove(int n, const int* ids, const float* xs, const float* ys);
void touchesEnd(int id, float x, float y);
void touchesCancel(int n, const int* ids, const float* xs, const float* ys);
// Whether a delegate took the key.
bool keyDown(Key key);
// Life cycle: the application's background / foreground hooks, once the
// application has launched (nothing before).
void onPause();
void onResume();
// One frame of the director.
void frame();
// What a host does after the renderer initialisation when the game set no
// view: a view of the surface (pixels) over the 800 × 480 design space.
void ensureView(float width, float height);

}  // namespace engine::host
