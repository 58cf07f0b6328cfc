// The director: owns the frame loop, the running scene, the scheduler, the
// action manager and the input dispatchers.
//
// One frame: (1) the host has delivered its input to the dispatchers;
// (2) unless paused, the scheduler ticks with the frame time (the first
// frame after run or resume gets 0); (3) a pending scene change is applied;
// (4) the running scene is visited into the draw list and handed to the
// backend; (5) the autorelease pool is drained.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/actions/action_manager.h"
#include "engine/director/clock.h"
#include "engine/director/gl_view.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/render/draw_list.h"
#include "engine/scene/scene.h"
#include "engine/sched/scheduler.h"

namespace engine {

class Director {
 public:
  static Director& instance();
  // Tears everything down and starts afresh (tests, the headless runner).
  static void reset();

  Scheduler& scheduler() { return *scheduler_; }
  ActionManager& actionManager() { return *actions_; }
  TouchDispatcher& touchDispatcher() { return *touches_; }
  KeyDispatcher& keyDispatcher() { return *keys_; }

  // --- view ---
  bool hasView() const { return view_ != nullptr; }
  GLView* view() const { return view_.get(); }
  void setView(std::unique_ptr<GLView> view);
  // The design size (800 × 480 until a view says otherwise).
  Size winSize() const;
  // Window pixels (top-left) to design points (bottom-left).
  Vec2 toDesignPoint(Vec2 viewPoint) const;

  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  void setAnimationInterval(double seconds) { interval_ = seconds; }
  double animationInterval() const { return interval_; }

  // --- scenes ---
  // The first scene; it enters the stage in the next frame.
  void runWithScene(Scene* scene);
  // The running scene leaves (and is released) and this one enters, in the
  // next frame.
  void replaceScene(Scene* scene);
  // Keeps the running scene underneath; it comes back with popScene.
  void pushScene(Scene* scene);
  void popScene();
  // The scene being shown (or that will be, once a change is pending).
  Scene* runningScene() const { return running_; }
  Scene* pendingScene() const { return next_; }

  // --- loop ---
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  // Finishes after the current frame: the running scene leaves and the loop
  // reports it has ended.
  void end();
  bool hasEnded() const { return ended_; }
  bool isEnding() const { return ending_; }

  // One frame with the time measured on the clock.
  void mainLoop();
  // One frame with a given time step (the clock is not read).
  void stepFrame(float dt);
  uint64_t frameCount() const { return frames_; }
  const DrawList& lastDrawList() const { return drawList_; }

  void setClock(Clock* clock);
  Clock* clock() const { return clock_; }
  // The backend that turns the draw list into pixels (not owned).
  void setBackend(RenderBackend* backend) { backend_ = backend; }
  RenderBackend* backend() const { return backend_; }

  // Render state after a device loss: the backend resets, textures reload.
  void restoreDefaultRenderState();
  void reloadAllTextures();
  // How textures are reloaded; installed by the texture cache.
  void setTextureReloader(std::function<void()> fn) { reloader_ = std::move(fn); }

  // Called at the end of every frame, after the pool drain (host services).
  void setFrameEndHook(std::function<void()> fn) { frameEnd_ = std::move(fn); }
  // Called at the end of every frame after that hook: the saves the frame
  // asked for are handed to their writer (engine/platform/save_writer.h).
  void setSaveHook(std::function<void()> fn) { saveHook_ = std::move(fn); }

 private:
  Director();
  ~Director();
  void applyPendingScene();
  // The running scene leaves the stage (with cleanup); pushed scenes are let go.
  void takeScenesOffStage();
  void shutdown();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<TouchDispatcher> touches_;
  std::unique_ptr<KeyDispatcher> keys_;
  std::unique_ptr<GLView> view_;
  RefPtr<Scene> running_;
  RefPtr<Scene> next_;
  std::vector<RefPtr<Scene>> stack_;
  bool sendCleanupToOld_ = true;
  bool paused_ = false;
  bool zeroNextDelta_ = true;
  bool ending_ = false;
  bool ended_ = false;
  bool displayStats_ = false;
  double interval_ = 1.0 / 60.0;
  double lastTime_ = 0;
  uint64_t frames_ = 0;
  DrawList drawList_;
  RealClock realClock_;
  Clock* clock_ = &realClock_;
  RenderBackend* backend_ = nullptr;
  std::function<void()> reloader_;
  std::function<void()> frameEnd_;
  std::function<void()> saveHook_;
};

}  // namespace engine
