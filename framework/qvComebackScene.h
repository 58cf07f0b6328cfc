// The full-screen overlay shown while the textures lost with the graphics
// context are rebuilt a few per frame: a progress bar over black that pauses
// the screen underneath and removes itself when the reload is complete.
#pragma once
#include <string>

#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"

namespace quvora {

// Where the overlay's step-by-step reload comes from (the texture cache
// unless a test installs another).
class ComebackReloadSource {
 public:
  virtual ~ComebackReloadSource() = default;
  // Starts a reload; false when nothing needs a step-by-step reload.
  virtual bool start() = 0;
  // 0 to 1.
  virtual float progress() = 0;
  virtual void removeTexture(const std::string& file) = 0;
};

class qvComebackScene : public engine::Layer {
 public:
  static constexpr int kTag = 100000;
  static constexpr int kZOrder = 100000;
  static constexpr int kBarTag = 101;
  static constexpr const char* kBarImage = "comeback-process.png";

  static void active();
  static qvComebackScene* node();
  // Not owned; null restores the texture cache.
  static void setReloadSource(ComebackReloadSource* source);

  bool init() override;
  void update(float dt) override;
  engine::Sprite* getBar() const { return bar_; }

  bool onTouchBegan(engine::Touch*) override { return true; }
  void onTouchMoved(engine::Touch*) override {}
  void onTouchEnded(engine::Touch*) override {}
  void onTouchCancelled(engine::Touch*) override {}
  bool onBackKey() override { return true; }
  bool onMenuKey() override { return true; }

 private:
  engine::Sprite* bar_ = nullptr;
  float imageWidth_ = 0, imageHeight_ = 0;
};

}  // namespace quvora
