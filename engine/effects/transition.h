// Slide-in scene transitions. Run one with Director::replaceScene: the
// incoming scene enters the stage at once and moves linearly from off the
// window (the right edge, or below the bottom edge) to (0, 0); the scene
// that was running stays on stage and is drawn in place underneath until
// the slide ends, when it leaves the stage, is cleaned up and let go, and
// the incoming scene becomes the director's running scene. Touch dispatch
// is suspended while the slide lasts.
#pragma once

#include "engine/scene/scene.h"

namespace engine {

class TransitionSlide : public Scene {
 public:
  enum class From { Right, Bottom };

  // Null without an incoming scene. The outgoing scene is the director's
  // running scene at this call.
  static TransitionSlide* create(float duration, Scene* incoming, From from);
  bool initWithScene(float duration, Scene* incoming, From from);

  bool takesOverOutgoingScene() const override { return true; }
  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void update(float dt) override;
  void visit(DrawList& list, const AffineTransform& parentToWorld) override;

  Scene* incomingScene() const { return incoming_; }
  Scene* outgoingScene() const { return outgoing_; }
  float getDuration() const { return duration_; }
  bool isFinished() const { return finished_; }

 protected:
  // Where the incoming scene starts.
  Vec2 startOffset() const;

 private:
  void finish();
  void restoreTouches();

  RefPtr<Scene> incoming_;
  RefPtr<Scene> outgoing_;
  From from_ = From::Right;
  float duration_ = 0;
  float elapsed_ = 0;
  bool finished_ = false;
  bool touchesSuspended_ = false;
  bool touchesWereOn_ = true;
};

// From the right edge: (+winW, 0) to (0, 0).
class TransitionSlideInRight : public TransitionSlide {
 public:
  static TransitionSlide* create(float duration, Scene* incoming) {
    return TransitionSlide::create(duration, incoming, From::Right);
  }
};

// From below: (0, −winH) to (0, 0).
class TransitionSlideInBottom : public TransitionSlide {
 public:
  static TransitionSlide* create(float duration, Scene* incoming) {
    return TransitionSlide::create(duration, incoming, From::Bottom);
  }
};

}  // namespace engine
