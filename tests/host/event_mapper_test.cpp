#include "host/event_mapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
namespace {

// Writes every host event down as a line.
class Recorder : public HostEvents {
 public:
  void touchBegan(int id, float x, float y) override { add("began", id, x, y); }
  void touchMoved(int id, float x, float y) override { add("moved", id, x, y); }
  void touchEnded(int id, float x, float y) override { add("ended", id, x, y); }
  // Any key other than Back is written as "menu".
  void key(engine::Key k) override { lines.push_back(k == engine::Key::Back ? "back" : "menu"); }
  void background() override { lines.push_back("background"); }
  void foreground() override { lines.push_back("foreground"); }
  void rendererReset() override { lines.push_back("reset"); }
  void resized() override { lines.push_back("resized"); }
  void closeRequested() override { lines.push_back("close"); }
  std::vector<std::string> lines;

 private:
  // Positions are cut to whole numbers, so the expected lines need no decimals and a difference of
  // less than a pixel may not show.
  void add(const char* what, int id, float x, float y) {
    lines.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(static_cast<int>(x)) + " " +
                    std::to_string(static_cast<int>(y)));
  }
};

// The which value names the source: 0 stands for an ordinary mouse here, and SDL_TOUCH_MOUSEID
// marks a mouse event that SDL made from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
SDL_Event motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// A repeat other than 0 marks a key that is being held down, not a new press.
SDL_Event keyDown(SDL_Keycode k, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.repeat = repeat;
  return e;
}
SDL_Event window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}
SDL_Event plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}
// SDL gives finger positions as fractions of the window, from 0 to 1, not in pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct MapperCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::string> expected;
};

TEST(EventMapper, MapsWindowEventsToHostEvents) {
  const std::vector<MapperCase> cases = {
      {"mouse is touch 0",
       {motion(5, 5), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), motion(30, 40), mouseButton(SDL_MOUSEBUTTONUP, 50, 60),
        motion(70, 80)},
       {"began 0 10 20", "moved 0 30 40", "ended 0 50 60"}},
      {"other buttons and touch-made mouse events are not touches",
       {mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
        mouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), motion(2, 2),
        mouseButton(SDL_MOUSEBUTTONUP, 3, 3)},
       {}},
      {"fingers have their own ids",
       {finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 78, 0.25f, 0.0f),
        finger(SDL_FINGERMOTION, 77, 0.75f, 0.5f), finger(SDL_FINGERUP, 78, 0.25f, 0.0f),
        finger(SDL_FINGERUP, 77, 1.0f, 1.0f), finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f)},
       {"began 1 400 240", "began 2 200 0", "moved 1 600 240", "ended 2 200 0", "ended 1 800 480"}},
      {"back and menu keys",
       {keyDown(SDLK_ESCAPE), keyDown(SDLK_AC_BACK), keyDown(SDLK_F1), keyDown(SDLK_MENU), keyDown(SDLK_ESCAPE, 1),
        keyDown(SDLK_a)},
       {"back", "back", "menu", "menu"}},
      {"minimise and restore, once per change",
       {window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_MINIMIZED), window(SDL_WINDOWEVENT_HIDDEN),
        window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_RESTORED)},
       {"background", "foreground"}},
      {"a window hidden and shown again is not minimised",
       {window(SDL_WINDOWEVENT_HIDDEN), window(SDL_WINDOWEVENT_SHOWN), window(SDL_WINDOWEVENT_HIDDEN)},
       {}},
      {"the system's own background events always pass",
       {plain(SDL_APP_WILLENTERBACKGROUND), plain(SDL_APP_WILLENTERBACKGROUND), plain(SDL_APP_DIDENTERFOREGROUND)},
       {"background", "background", "foreground"}},
      {"device and target resets, size, close",
       {plain(SDL_RENDER_DEVICE_RESET), plain(SDL_RENDER_TARGETS_RESET), window(SDL_WINDOWEVENT_SIZE_CHANGED),
        window(SDL_WINDOWEVENT_CLOSE), plain(SDL_QUIT)},
       {"reset", "reset", "resized", "close", "close"}},
  };
  for (const MapperCase& c : cases) {
    Recorder r;
    EventMapper m(r);
    m.setWindowGeometry(800, 480, 800, 480);
    m.frameDrawn();
    for (const SDL_Event& e : c.events) m.handle(e);
    EXPECT_EQ(r.lines, c.expected) << c.name;
  }
}

TEST(EventMapper, NothingBeforeTheFirstFrameSendsTheGameAway) {
  // What SDL sends while it opens the window and sets up its renderer, then
  // a minimise and the system's own events, all before a frame was drawn.
  const std::vector<SDL_Event> startUp = {
      window(SDL_WINDOWEVENT_SHOWN),    window(SDL_WINDOWEVENT_HIDDEN),       window(SDL_WINDOWEVENT_SHOWN),
      window(SDL_WINDOWEVENT_EXPOSED),  window(SDL_WINDOWEVENT_FOCUS_GAINED), window(SDL_WINDOWEVENT_MINIMIZED),
      window(SDL_WINDOWEVENT_RESTORED), plain(SDL_APP_WILLENTERBACKGROUND),   plain(SDL_APP_DIDENTERFOREGROUND)};
  Recorder r;
  EventMapper m(r);
  for (const SDL_Event& e : startUp) m.handle(e);
  EXPECT_EQ(r.lines, std::vector<std::string>{});
  EXPECT_FALSE(m.isInBackground());
  // From the first frame on, a minimise counts.
  m.frameDrawn();
  m.handle(window(SDL_WINDOWEVENT_MINIMIZED));
  m.handle(window(SDL_WINDOWEVENT_RESTORED));
  EXPECT_EQ(r.lines, (std::vector<std::string>{"background", "foreground"}));
}

TEST(EventMapper, MousePointsAreScaledToDrawablePixels) {
  Recorder r;
  EventMapper m(r);
  // The drawable is twice the window in each direction, so 100, 50 becomes 200, 100 and the corner
  // 400, 240 becomes 800, 480.
  m.setWindowGeometry(400, 240, 800, 480);
  m.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 100, 50));
  EXPECT_TRUE(m.isMouseDown());
  m.handle(mouseButton(SDL_MOUSEBUTTONUP, 400, 240));
  EXPECT_EQ(r.lines, (std::vector<std::string>{"began 0 200 100", "ended 0 800 480"}));
}

}  // namespace
}  // namespace desktop
