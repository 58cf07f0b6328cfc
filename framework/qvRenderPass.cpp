/*
 * Makes blank textures and brackets the drawing of nodes between the begin and end of a target
 * pass in the draw list.
 */
#include "framework/qvRenderPass.h"

#include <vector>

#include "engine/base/log.h"

namespace quvora {

engine::Texture* makeRenderTexture(int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  // The sides are widened before multiplying, so a large w * h * 4 does not overflow int.
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
  return engine::Texture::createFromPixels(w, h, std::move(px));
}

void renderIntoTexture(engine::DrawList& list, engine::Texture* target,
                       const std::function<void(const std::function<void(engine::Node*)>& drawNode)>& draw) {
  if (!target) return;
  list.beginTarget(target, true, engine::Rgba(0, 0, 0, 0));
  const engine::AffineTransform identity = engine::AffineTransform::identity();
  draw([&](engine::Node* n) {
    if (n) n->visit(list, identity);
  });
  list.endTarget();
}

}  // namespace quvora
