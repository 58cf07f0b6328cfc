// A layer whose children are drawn clipped to a rectangle in world points.
#pragma once
#include "engine/base/geometry.h"
#include "framework/qvLayer.h"

namespace quvora {

class qvClipLayer : public qvLayer {
 public:
  static qvClipLayer* create();
  static qvClipLayer* create(engine::Rect clip);
  void setClipRect(engine::Rect r) { clipRect_ = r; }
  engine::Rect getClipRect() const { return clipRect_; }
  void visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) override;

 private:
  engine::Rect clipRect_;
};

}  // namespace quvora
