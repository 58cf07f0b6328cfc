// The monkey: seeded random play through the real application, the way the
// host delivers input (taps, drags, double and two-finger taps, long
// presses, the menu and back keys, background and foreground pairs, renderer
// resets, waits), with the game's invariants checked as it goes, and an
// escape phase at the end that must find its way back to the main menu.
//
// A run is a list of steps, each one line of text, so that a failing run can
// be cut down and kept as a script (tests/monkey/found/*.txt):
//   tap X Y                design points, origin bottom-left
//   drag X1 Y1 X2 Y2
//   double X Y
//   two X1 Y1 X2 Y2        two fingers down together, then both up
//   long X Y               held for a second and a half
//   key menu | key back
//   bgfg                   background, a few frames, foreground
//   reset                  the renderer initialisation again (context lost)
//   wait N                 N frames
//   relaunch               a new process on the same data folder
// Random steps are drawn from the running screen: most taps go to the
// centres of the enabled, visible items of its menus, so the monkey follows
// the game as it changes; the rest go to random points.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/base/geometry.h"

namespace engine {
class MenuItem;
class Node;
}  // namespace engine

namespace qvtest::monkey {

// The data folder a run starts from.
enum class Start {
  Fresh,     // a first launch
  Progress,  // spring won with three stars, the first-play flags done, gold near the cap
};

// What the monkey needs of the running application; the test fixture
// implements it on top of the app fixture.
class Driver {
 public:
  virtual ~Driver() = default;
  virtual void step(int frames) = 0;
  virtual void touchDown(int id, engine::Vec2 p) = 0;
  virtual void touchMove(int id, engine::Vec2 p) = 0;
  virtual void touchUp(int id, engine::Vec2 p) = 0;
  virtual void keyBack() = 0;
  virtual void keyMenu() = 0;
  virtual void background() = 0;
  virtual void foreground() = 0;
  virtual void rendererReset() = 0;
  // A new process on the same data folder (also used when the application
  // ended by itself).
  virtual void relaunch() = 0;
  virtual bool appEnded() const = 0;
  virtual engine::Node* runningScene() const = 0;
  // The lines logged as errors since the last call.
  virtual std::vector<std::string> takeErrors() = 0;
};

// One enabled, visible item of a menu that takes touches, with where to tap
// it and the class of the screen part that holds it.
struct Target {
  engine::MenuItem* item = nullptr;
  engine::Vec2 centre;
  std::string owner;  // the class of the nearest non-menu layer above it
  int tag = 0;
};
std::vector<Target> targets(engine::Node* scene);
// Whether anything on the running screen takes touches: a menu with a live
// item, or a touch-enabled layer whose handler is registered.
bool takesTouches(engine::Node* scene);

struct Failure {
  bool failed = false;
  std::string what;
  int step = -1;  // the step after which it showed (-1: before or at the end)
};

struct Options {
  int steps = 250;        // random steps
  int escapeSteps = 120;  // escape steps before the run counts as stuck
};

class Monkey {
 public:
  Monkey(Driver& driver, Options options) : d_(driver), options_(options) {}

  // Draws `options.steps` random steps from `seed` and plays them, then the
  // escape. The steps played are in `played` (the input of a reduction).
  Failure runRandom(uint64_t seed, std::vector<std::string>& played);
  // Plays the given steps, then the escape.
  Failure replay(const std::vector<std::string>& steps);

  // The classes of the screens the run has been on.
  const std::set<std::string>& screensSeen() const { return screens_; }

 private:
  // Plays the steps `next` gives (false: no more) with the checks after
  // each, then the escape.
  Failure drive(const std::function<bool(int, std::string&)>& next);
  // One step; false (with `why`) for a line that is not a step.
  bool play(const std::string& line, std::string* why);
  std::string draw(std::mt19937_64& rng);
  // After every step: the invariants that hold at any moment.
  void checkInvariants(Failure& f, int step);
  // The invariants of a quiet menu screen: what is on disk equals what the
  // game holds.
  void checkAtRest(Failure& f);
  void checkLog(Failure& f, int step);
  void escape(Failure& f);
  // The running screen and the layers on it, for a report.
  std::string where() const;

  Driver& d_;
  Options options_;
  std::set<std::string> screens_;
};

// Cuts a failing list of steps down to a shorter one that still fails
// `fails` (dropping chunks, halving their size), at most `budget` tries.
std::vector<std::string> reduce(const std::vector<std::string>& steps,
                                const std::function<bool(const std::vector<std::string>&)>& fails, int budget);

// Whether an error line is one a local hunt set aside as already known
// (QV_MONKEY_KNOWN holds a piece of its text).
bool isKnownError(const std::string& line);

}  // namespace qvtest::monkey
