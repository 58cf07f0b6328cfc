// One frame's drawing, in design points: the scene graph's visit appends to
// it, a backend turns it into pixels (or a test reads it).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace engine {

class Node;

// What a backend worked out for one quad, kept by the node that emits it so
// that a quad unchanged since the last frame skips the backend's checks
// (the node resets it whenever its quad changes). The command carries a copy
// (read with the command, no further memory to fetch) and where the node
// keeps it; the backend writes there and knows its own by `backend`;
// everything else is the backend's.
struct PreparedQuad {
  uint64_t backend = 0;  // 0: nothing kept
  uint64_t clip = 0;     // the clip and mapping it was worked out under
  uint32_t mapping = 0;
  uint32_t revision = 0;  // the texture's, then
  const void* upload = nullptr;
  int src[4] = {};
  float dst[4] = {};
  uint32_t mode = 0;
  bool whole = false;
  bool culled = false;
  void reset() { backend = 0; }
};

struct DrawCommand {
  enum class Kind {
    Quad,      // a textured (or, without texture, filled) quad
    PushClip,  // clip to `clip` (design points), intersected with the current clip
    PopClip,
    BeginTarget,  // draw into `texture` until EndTarget
    EndTarget,
  };
  Kind kind = Kind::Quad;
  RefPtr<Texture> texture;
  // Corners in design points: bottom-left, bottom-right, top-left, top-right
  // of the image as it is seen (flips already applied to the uvs).
  Vec2 pos[4];
  // Matching texture coordinates in texture pixels (origin top-left).
  Vec2 uv[4];
  Rgba color;
  Blend blend;
  Rect clip;
  // For BeginTarget: clear the target first, with this colour.
  bool clear = false;
  // The node that emitted it (for tests and debugging; never dereferenced
  // after the frame).
  const Node* node = nullptr;
  // Kept by the node from frame to frame (see PreparedQuad): the copy
  // `prepared`, and where the node keeps it (null: not kept).
  PreparedQuad prepared;
  PreparedQuad* keep = nullptr;

  Rect bounds() const;
};

class DrawList {
 public:
  void clear() { commands_.clear(); }
  void addQuad(DrawCommand&& cmd) { commands_.push_back(std::move(cmd)); }
  void addQuad(const DrawCommand& cmd) { commands_.push_back(cmd); }
  // A new quad command at the end, to be filled in place (no copy of a
  // command built elsewhere).
  DrawCommand& emplaceQuad() { return commands_.emplace_back(); }
  void pushClip(const Rect& r);
  void popClip();
  void beginTarget(Texture* t, bool clear, Rgba clearColor);
  void endTarget();

  const std::vector<DrawCommand>& commands() const { return commands_; }
  std::size_t size() const { return commands_.size(); }

 private:
  std::vector<DrawCommand> commands_;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws a whole frame; `designSize` is the design space the list is in.
  virtual void render(const DrawList& list, Size designSize) = 0;
  // The device lost its resources: drop every uploaded texture.
  virtual void deviceReset() {}
};

// Keeps the last frame for inspection.
class RecordingBackend : public RenderBackend {
 public:
  void render(const DrawList& list, Size designSize) override {
    last_ = list;
    ++frames_;
  }
  const DrawList& lastFrame() const { return last_; }
  int frames() const { return frames_; }

 private:
  DrawList last_;
  int frames_ = 0;
};

}  // namespace engine
