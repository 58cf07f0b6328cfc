#include "framework/qvClipLayer.h"

namespace quvora {

qvClipLayer* qvClipLayer::create() { return engine::createWithInit(new qvClipLayer()); }

qvClipLayer* qvClipLayer::create(engine::Rect clip) {
  qvClipLayer* l = create();
  if (l) l->setClipRect(clip);
  return l;
}

void qvClipLayer::visit(engine::DrawList& list, const engine::AffineTransform& parentToWorld) {
  if (!isVisible()) return;
  list.pushClip(clipRect_);
  qvLayer::visit(list, parentToWorld);
  list.popClip();
}

}  // namespace quvora
