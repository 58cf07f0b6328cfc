// A band of light swept across the shape of an image, over and over; only
// the part of the band over the image's opaque pixels shows. The owner
// places it over the image itself.
#pragma once
#include "engine/render/texture.h"
#include "engine/scene/node.h"
#include "engine/scene/sprite.h"

namespace quvora {

class qvShineStreak : public engine::Node {
 public:
  // Both files are read from the view-size folder. Null for a period <= 0.
  static qvShineStreak* createWithFile(const char* imageFile, const char* shineFile, float period);
  bool initWithFile(const char* imageFile, const char* shineFile, float period);

  void update(float dt) override;
  void visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) override;

  float getPeriod() const { return period_; }
  float getElapsed() const { return elapsed_; }
  // Sweep offset X·elapsed/period of the current frame.
  float sweepOffset() const;
  int bandWidth() const;

 private:
  engine::RefPtr<engine::Sprite> imageSprite_;
  engine::RefPtr<engine::Sprite> shineSprite_;
  float period_ = 2;
  float elapsed_ = 0;
  engine::RefPtr<engine::Texture> target_;   // the band's picture, made on the first frame
  engine::RefPtr<engine::Sprite> result_;    // shows `target`
  engine::RefPtr<engine::Texture> pending_;  // this frame's pass, drawn at the next visit
};

}  // namespace quvora
