// One frame's drawing, in design points: the scene graph's visit appends to
// it, a backend turns it into pixels (or a test reads it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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
  uint64_t backend = 0;   // 0: nothing kept; else the backend and its mapping
  uint64_t clip = 0;      // the clip it was worked out under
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
  enum class Kind : uint8_t {
    Quad,      // a textured (or, without texture, filled) quad
    PushClip,  // clip to `clip` (design points), intersected with the current clip
    PopClip,
    BeginTarget,  // draw into `texture` until EndTarget
    EndTarget,
  };
  // What the backend reads for every quad comes first, so that a quad drawn
  // as kept costs it few cache lines.
  Kind kind = Kind::Quad;
  // For BeginTarget: clear the target first, with this colour.
  bool clear = false;
  Blend blend;
  Rgba color;
  RefPtr<Texture> texture;
  // Kept by the node from frame to frame (see PreparedQuad): the copy
  // `prepared`, and where the node keeps it (null: not kept).
  PreparedQuad prepared;
  PreparedQuad* keep = nullptr;
  // The node that emitted it (for tests and debugging; never dereferenced
  // after the frame).
  const Node* node = nullptr;
  // Corners in design points: bottom-left, bottom-right, top-left, top-right
  // of the image as it is seen (flips already applied to the uvs).
  Vec2 pos[4];
  // Matching texture coordinates in texture pixels (origin top-left).
  Vec2 uv[4];
  Rect clip;

  Rect bounds() const;
};

// The commands of a frame in drawing order. Most are the list's own; a
// lending list (the director's) also holds commands that nodes keep from
// frame to frame, by reference instead of a copy: a node that lent its
// command leaves it as it is until the list is cleared (it draws any other
// version of itself as a command of the list's own) and gives it back, as a
// copy, if it goes away before that (see lend and giveBack).
class DrawList {
 public:
  DrawList() = default;
  ~DrawList();
  // Copies hold every command as their own and never lend.
  DrawList(const DrawList& other);
  DrawList& operator=(const DrawList& other);

  void clear();
  void addQuad(DrawCommand&& cmd) { own(std::move(cmd)); }
  void addQuad(const DrawCommand& cmd) { own(DrawCommand(cmd)); }
  // A new quad command at the end, to be filled in place (no copy of a
  // command built elsewhere).
  DrawCommand& emplaceQuad() {
    entries_.push_back(ownedEntry(owned_.size()));
    return owned_.emplace_back();
  }
  void pushClip(const Rect& r);
  void popClip();
  void beginTarget(Texture* t, bool clear, Rgba clearColor);
  void endTarget();

  // Appends `cmd`, which its node keeps unchanged while `isLent(*ticket)`:
  // a lending list refers to it and sets `ticket`; any other copies it and
  // leaves `ticket` alone.
  void lend(const DrawCommand& cmd, uint64_t* ticket) {
    const std::size_t index = entries_.size();
    if (lender_ != this || index >= (std::size_t{1} << kIndexBits)) {
      addQuad(cmd);
      return;
    }
    entries_.push_back(reinterpret_cast<uintptr_t>(&cmd));
    *ticket = lentSerial_ << kIndexBits | index;
  }
  // Whether a command lent under `ticket` is still referred to (its node must
  // then leave it as it is).
  static bool isLent(uint64_t ticket) { return ticket != 0 && (ticket >> kIndexBits) == lentSerial_; }
  // The node of a command lent under `ticket` goes away: the list takes a
  // copy of its own (nothing when it is no longer lent).
  static void giveBack(uint64_t ticket);
  // From now on, for as long as it lives, this list refers to the commands
  // nodes keep (at most one list at a time does: the director's).
  void lendKeptCommands();
  bool isLending() const { return lender_ == this; }

  // The commands in drawing order, as a sequence of `const DrawCommand&`.
  class Commands {
   public:
    class iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = DrawCommand;
      using difference_type = std::ptrdiff_t;
      using pointer = const DrawCommand*;
      using reference = const DrawCommand&;
      iterator(const DrawList* list, const uintptr_t* at) : list_(list), at_(at) {}
      reference operator*() const { return list_->resolve(*at_); }
      pointer operator->() const { return &list_->resolve(*at_); }
      iterator& operator++() {
        ++at_;
        return *this;
      }
      iterator operator++(int) {
        iterator was = *this;
        ++at_;
        return was;
      }
      bool operator==(const iterator& o) const { return at_ == o.at_; }

     private:
      const DrawList* list_;
      const uintptr_t* at_;
    };
    explicit Commands(const DrawList* list) : list_(list) {}
    iterator begin() const { return {list_, list_->entries_.data()}; }
    iterator end() const { return {list_, list_->entries_.data() + list_->entries_.size()}; }
    std::size_t size() const { return list_->entries_.size(); }
    bool empty() const { return list_->entries_.empty(); }
    const DrawCommand& operator[](std::size_t i) const { return list_->resolve(list_->entries_[i]); }
    const DrawCommand& front() const { return (*this)[0]; }
    const DrawCommand& back() const { return (*this)[size() - 1]; }
    operator std::vector<DrawCommand>() const { return {begin(), end()}; }

   private:
    const DrawList* list_;
  };
  Commands commands() const { return Commands(this); }
  std::size_t size() const { return entries_.size(); }

 private:
  // A ticket is the serial of the lender's contents and the entry's index.
  static constexpr int kIndexBits = 24;
  // An entry is the address of a lent command or, with the low bit set, an
  // index into owned_ (commands are aligned, so their addresses never have
  // it set).
  static uintptr_t ownedEntry(std::size_t index) { return static_cast<uintptr_t>(index) << 1 | 1; }
  const DrawCommand& resolve(uintptr_t e) const {
    return (e & 1) ? owned_[e >> 1] : *reinterpret_cast<const DrawCommand*>(e);
  }
  void own(DrawCommand&& cmd) {
    entries_.push_back(ownedEntry(owned_.size()));
    owned_.push_back(std::move(cmd));
  }
  void copyFrom(const DrawList& other);

  static DrawList* lender_;
  static uint64_t lentSerial_;  // of the lender's contents; 0 while none lends

  std::vector<uintptr_t> entries_;
  std::vector<DrawCommand> owned_;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws a whole frame; `designSize` is the design space the list is in.
  virtual void render(const DrawList& list, Size designSize) = 0;
  // The device lost its resources: drop every uploaded texture.
  virtual void deviceReset() {}
  // Asks for `texture` to be on the device before it is first drawn, so
  // that the frame that first draws it pays nothing for it. Backends that
  // upload nothing ignore it.
  virtual void uploadAhead(Texture* texture) { (void)texture; }
  // Nothing asked for ahead is still waiting for the device.
  virtual bool uploadsAheadDone() const { return true; }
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
