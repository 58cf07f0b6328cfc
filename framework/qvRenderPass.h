// Drawing nodes into a texture of their own within the frame. The pass is
// emitted into the frame's draw list; the backend draws it 1:1 in texture
// pixels (origin bottom-left) and reads the result back into the texture,
// stored bottom-up, so whoever shows it flips it vertically.
#pragma once
#include <functional>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"
#include "engine/scene/node.h"

namespace quvora {

// A transparent w × h texture (autoreleased), or null for an empty size.
engine::Texture* makeRenderTexture(int w, int h);

// Between the begin and the end of a pass into `target`, cleared to
// transparent; `draw` visits the nodes with `drawNode`.
void renderIntoTexture(engine::DrawList& list, engine::Texture* target,
                       const std::function<void(const std::function<void(engine::Node*)>& drawNode)>& draw);

}  // namespace quvora
