// The game's entries for a host: the library-load hook, the renderer
// initialisation with the surface size, one frame, touches, keys, and the
// background and foreground events. The desktop host calls these; the JNI
// exports of the Android library call the same core.
#pragma once

#include "engine/input/keys.h"

namespace engine {
class HostBridge;
}

namespace quvora::app {

// The load hook; gives the JNI version 1.4. On the desktop it installs the
// stand-ins of the host activity's methods on `bridge` (may be null): the
// identity getters stay "not found" unless the environment settings
// QUVORA_PHONENUMBER, QUVORA_IMEI or QUVORA_USERAGENT give values, web pages
// are only logged unless QUVORA_OPEN_URLS=1 (then http/https URLs go to
// xdg-open as an argument, no shell), and "destroyApp" ends the loop after
// the current frame.
int onLibraryLoad(engine::HostBridge* bridge = nullptr);
// Every GL surface creation. The first call (the director has no view yet)
// sets the device up, creates the application and opens the stage; a later
// one (the GL context was re-created) reloads every texture and restores the
// default render state.
void onRendererInit(int width, int height);
// A developer's start: the first screen is the battle of story level `level`
// (mode 0) or of endless round 1 (mode 1) instead of the logo screen. Call
// before the first renderer initialisation.
void setFirstBattle(int mode, int level);
// One frame of the engine loop.
void onFrame();
// Touches in surface pixels.
void onTouchBegin(int id, float x, float y);
void onTouchMove(int id, float x, float y);
void onTouchEnd(int id, float x, float y);
void onTouchCancel(int id, float x, float y);
// The back key (Escape) and the menu key; true when a screen took it.
bool onKey(engine::Key key);
// The game leaves the screen / comes back.
void onPause();
void onResume();
// True once the game asked to end (the back key, "destroyApp").
bool shouldQuit();

}  // namespace quvora::app
