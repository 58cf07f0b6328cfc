// Window events as the game sees them: the mouse is touch 0 (down, motion
// while down, up), touch-screen fingers are touches 1, 2, …; Escape and AC
// Back are the back key, F1 and Menu the menu key; a minimise sends the game
// to the background and restore/show brings it back (once per change; the
// system's own background/foreground events always pass); a lost render
// device or lost targets ask for a renderer re-initialisation; closing the
// window asks for the game's exit.
//
// Only a real minimise or the system's enter-background event sends the
// game away. A window that is merely hidden is not minimised: SDL hides and
// shows the window while it sets up the renderer (shown, hidden, shown,
// exposed, focus gained), and that must not pause a battle under its pause
// dialog before the player has seen a frame. Nothing before the first frame
// drawn counts.
#pragma once

#include <SDL.h>

#include <map>

#include "engine/input/keys.h"

namespace desktop {

class HostEvents {
 public:
  virtual ~HostEvents() = default;
  // Window pixels, origin top-left.
  virtual void touchBegan(int id, float x, float y) = 0;
  virtual void touchMoved(int id, float x, float y) = 0;
  virtual void touchEnded(int id, float x, float y) = 0;
  virtual void key(engine::Key key) = 0;
  virtual void background() = 0;
  virtual void foreground() = 0;
  virtual void rendererReset() = 0;
  virtual void resized() = 0;
  virtual void closeRequested() = 0;
};

class EventMapper {
 public:
  explicit EventMapper(HostEvents& out) : out_(out) {}

  // Window size in points and the drawable size in pixels (they differ on
  // high-density screens); mouse points are scaled to pixels.
  void setWindowGeometry(int windowW, int windowH, int pixelW, int pixelH);
  void handle(const SDL_Event& e);
  // The host has drawn its first frame: life-cycle events count from now.
  void frameDrawn() { drawn_ = true; }

  bool isMouseDown() const { return mouseDown_; }
  bool isInBackground() const { return background_; }

 private:
  void goBackground(bool always);
  void goForeground(bool always);
  float px(float x) const { return x * sx_; }
  float py(float y) const { return y * sy_; }

  HostEvents& out_;
  float sx_ = 1, sy_ = 1;
  float pixelW_ = 800, pixelH_ = 480;
  bool mouseDown_ = false;
  bool background_ = false;
  bool drawn_ = false;
  std::map<SDL_FingerID, int> fingers_;
  int nextFinger_ = 1;
};

}  // namespace desktop
