#include "engine/sdl/sdl_render_backend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/log.h"
#include "engine/base/memory.h"

namespace engine {

namespace {
// Marks the backend data this backend attaches, so that finding it again
// needs no dynamic_cast on every quad.
const char kUploadKind = 0;
// Tells backends apart in the quads their nodes keep (an address could be
// taken again by a later backend).
uint64_t g_backendIds = 0;
}  // namespace

struct SdlRenderBackend::Upload : Texture::BackendData {
  explicit Upload(SdlRenderBackend* o) : owner(o) { kind = &kUploadKind; }
  ~Upload() override {
    if (owner) owner->forget(this);
  }
  bool readBack(Texture& t) override { return owner && owner->readTarget(this, t); }
  void drop() {
    if (tex) SDL_DestroyTexture(tex);
    if (target) SDL_DestroyTexture(target);
    tex = target = nullptr;
    failed = false;
    stateKnown = false;
  }
  SdlRenderBackend* owner;
  Texture* texture = nullptr;     // the engine texture this belongs to
  SDL_Texture* tex = nullptr;     // the engine texture's pixels
  SDL_Texture* target = nullptr;  // when the texture is a render target
  int w = 0, h = 0;               // size of `tex`
  int rowsIn = 0;                 // rows of `tex` uploaded; below h while an upload ahead goes on
  int targetW = 0, targetH = 0;
  uint32_t targetRevision = 0;  // the texture's revision `target` shows
  uint32_t pixelRevision = 0;   // the texture's pixels `tex` holds
  bool failed = false;          // the upload of `revision` failed
  // The blend mode and colour last given to `tex` (every change of them goes
  // through setTextureState).
  bool stateKnown = false;
  SDL_BlendMode stateMode = SDL_BLENDMODE_INVALID;
  uint32_t stateColor = 0;
};

namespace {

// Tolerance in pixels, for positions on the target and for texture coordinates alike.
constexpr float kEps = 1e-3f;
// Corners further out than this (pixels) are not drawn: the rasterisers
// work in fixed point.
constexpr float kFar = 1e6f;

uint32_t packColor(Rgba c) {
  return static_cast<uint32_t>(c.r) << 24 | static_cast<uint32_t>(c.g) << 16 | static_cast<uint32_t>(c.b) << 8 | c.a;
}

bool near(float a, float b) { return std::fabs(a - b) < kEps; }
// Rounds half away from zero without a call into the maths library (the
// values here are texture coordinates, far inside the range of long).
long roundToLong(float a) { return static_cast<long>(a + (a >= 0 ? 0.5f : -0.5f)); }
// For example 2.9995 counts as 3, while 2.99 does not.
bool nearInt(float a) { return near(a, static_cast<float>(roundToLong(a))); }

// 255 acts as one and leaves the other factor as it is; the division rounds down, so 128 with 128
// gives 64.
Rgba modulate(Rgba a, Rgba b) {
  return {static_cast<uint8_t>(a.r * b.r / 255), static_cast<uint8_t>(a.g * b.g / 255),
          static_cast<uint8_t>(a.b * b.b / 255), static_cast<uint8_t>(a.a * b.a / 255)};
}

// Returns false and leaves *out untouched for a value that is none of the enumerators, which a
// cast from an integer can produce.
bool toSdlFactor(BlendFactor f, SDL_BlendFactor* out) {
  switch (f) {
    case BlendFactor::Zero:
      *out = SDL_BLENDFACTOR_ZERO;
      return true;
    case BlendFactor::One:
      *out = SDL_BLENDFACTOR_ONE;
      return true;
    case BlendFactor::SrcColor:
      *out = SDL_BLENDFACTOR_SRC_COLOR;
      return true;
    case BlendFactor::OneMinusSrcColor:
      *out = SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
      return true;
    case BlendFactor::SrcAlpha:
      *out = SDL_BLENDFACTOR_SRC_ALPHA;
      return true;
    case BlendFactor::OneMinusSrcAlpha:
      *out = SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
      return true;
    case BlendFactor::DstAlpha:
      *out = SDL_BLENDFACTOR_DST_ALPHA;
      return true;
    case BlendFactor::OneMinusDstAlpha:
      *out = SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
      return true;
    case BlendFactor::DstColor:
      *out = SDL_BLENDFACTOR_DST_COLOR;
      return true;
    case BlendFactor::OneMinusDstColor:
      *out = SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
      return true;
  }
  return false;
}

// The blend factor for one channel, as the GL equation has it.
float factor(BlendFactor f, const float* s, const float* d, int ch) {
  // s and d are RGBA in the range 0 to 1 with alpha at index 3; ch picks the channel for the
  // colour factors, while the alpha factors are the same for all four.
  switch (f) {
    case BlendFactor::Zero:
      return 0;
    case BlendFactor::One:
      return 1;
    case BlendFactor::SrcColor:
      return s[ch];
    case BlendFactor::OneMinusSrcColor:
      return 1 - s[ch];
    case BlendFactor::SrcAlpha:
      return s[3];
    case BlendFactor::OneMinusSrcAlpha:
      return 1 - s[3];
    case BlendFactor::DstAlpha:
      return d[3];
    case BlendFactor::OneMinusDstAlpha:
      return 1 - d[3];
    case BlendFactor::DstColor:
      return d[ch];
    case BlendFactor::OneMinusDstColor:
      return 1 - d[ch];
  }
  return 0;
}

// Lets drawQuad replace an unknown function early; blendModeFor does not look at the result of the
// conversion.
bool isKnown(BlendFactor f) {
  SDL_BlendFactor dummy;
  return toSdlFactor(f, &dummy);
}

// One axis of a copy: the pixels [pos, pos + len) show `count` texels from
// `first` (in reverse when `flip`); cut to the pixels [lo, hi). SDL's
// software renderer stretches a scaled copy that reaches past its target
// into a scratch surface of the copy's whole size first (a picture at scale
// 30 would be a 3000-pixel square), so only whole texels are cut away: the
// destination stays in the whole pixels SDL would give it uncut, each texel
// kept lands on the same pixels as before, and one texel beyond the clip
// stays on a cut side so that linear sampling next to the edge reads the
// same neighbours.
void cutAxis(float& pos, float& len, int& first, int& count, bool flip, int lo, int hi) {
  const double p0 = std::trunc(pos), l0 = std::trunc(len);  // as SDL takes them
  if (count < 3 || l0 <= 0 || (p0 >= lo && p0 + l0 <= hi)) return;
  const double per = l0 / count;
  const int dropLow = std::clamp(static_cast<int>(std::floor((lo - p0) / per)) - 1, 0, count);
  const int dropHigh = std::clamp(static_cast<int>(std::floor((p0 + l0 - hi) / per)) - 1, 0, count);
  if (dropLow + dropHigh == 0 || dropLow + dropHigh >= count) return;
  const double start = p0 + std::round(dropLow * per);
  const double end = p0 + std::round((count - dropHigh) * per);
  pos = static_cast<float>(start);
  len = static_cast<float>(end - start);
  first += flip ? dropHigh : dropLow;
  count -= dropLow + dropHigh;
}

void flipRows(std::vector<uint8_t>& px, int w, int h) {
  const std::size_t row = static_cast<std::size_t>(w) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle row
  // stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = px.data() + row * static_cast<std::size_t>(y);
    uint8_t* b = px.data() + row * static_cast<std::size_t>(h - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createHeadless(int width, int height) {
  if (width <= 0 || height <= 0) {
    log("render: bad headless surface size %dx%d", width, height);
    return nullptr;
  }
  // The renderer draws straight into this surface, so the backend keeps both and frees the surface
  // after the renderer.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    log("render: cannot create a %dx%d surface: %s", width, height, SDL_GetError());
    return nullptr;
  }
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
  if (!r) {
    log("render: cannot create the software renderer: %s", SDL_GetError());
    // No backend has taken the surface over yet, so it is freed here.
    SDL_FreeSurface(s);
    return nullptr;
  }
  return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(r, s, true));
}

std::unique_ptr<SdlRenderBackend> SdlRenderBackend::createForWindow(SDL_Window* window, bool vsync) {
  if (!window) return nullptr;
  // SDL reads this hint while it creates the renderer, so it has to be set first.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, vsync ? "1" : "0");
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
  if (!r) {
    log("render: no accelerated renderer (%s); using software", SDL_GetError());
    r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!r) {
    log("render: cannot create a renderer: %s", SDL_GetError());
    return nullptr;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(r, &info);
  // The zeroed info covers a failed query: no flag and a null name then count as not software.
  bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.name && std::strcmp(info.name, "software") == 0);
  log("render: using the %s renderer", info.name ? info.name : "?");
  return std::unique_ptr<SdlRenderBackend>(new SdlRenderBackend(r, nullptr, software));
}

SdlRenderBackend::SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, bool software)
    : renderer_(renderer), surface_(surface), software_(software), id_(++g_backendIds) {
  Size out = outputSize();
  view_.setSurfaceSize(out.width, out.height);
  view_.setDesignSize(out.width, out.height);
}

SdlRenderBackend::~SdlRenderBackend() {
  // Must run while the renderer exists: it reads targets back into their engine textures, and
  // destroying the renderer would also destroy its textures and leave the uploads with dangling
  // pointers.
  SdlRenderBackend::deviceReset();
  // The engine textures may outlive the backend: their uploads forget it.
  for (Upload* u : uploads_) u->owner = nullptr;
  uploads_.clear();
  SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

Size SdlRenderBackend::outputSize() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return Size(static_cast<float>(w), static_cast<float>(h));
}

void SdlRenderBackend::deviceReset() {
  // Render targets hold the only copy of what was drawn into them.
  for (Upload* u : uploads_)
    if (u->texture && deviceImage(u->texture)) readTarget(u, *u->texture);
  for (Upload* u : uploads_) u->drop();
  // Textures that let their pixels go had their only copy here.
  lostReleased_ = true;
  for (SDL_Texture*& t : scratch_) {
    if (t) SDL_DestroyTexture(t);
    t = nullptr;
  }
  scratchW_[0] = scratchW_[1] = scratchH_[0] = scratchH_[1] = 0;
  if (probe_) SDL_DestroyTexture(probe_);
  probe_ = nullptr;
}

// ---------------------------------------------------------------------------
// Textures

SdlRenderBackend::Upload* SdlRenderBackend::uploadFor(Texture* t) {
  Texture::BackendData* data = t->backendData.get();
  auto* u = data && data->kind == &kUploadKind ? static_cast<Upload*>(data) : nullptr;
  // Data from another kind of backend, or from another instance of this one, cannot be used with
  // this renderer and is replaced.
  if (!u || u->owner != this) {
    auto fresh = std::make_unique<Upload>(this);
    u = fresh.get();
    u->texture = t;
    // The assignment destroys the previous data; if that was another backend's upload, its
    // destructor takes it off that backend's list.
    t->backendData = std::move(fresh);
    uploads_.insert(u);
  }
  return u;
}

// Called from the upload's destructor, while the renderer still exists to free the textures.
void SdlRenderBackend::forget(Upload* u) {
  u->drop();
  uploads_.erase(u);
}

// Gives the render target only while it is the newest image of the texture; null sends the caller
// to the engine's pixels. A different revision or size means the target shows an older state.
SDL_Texture* SdlRenderBackend::deviceImage(Texture* t) {
  if (!t->isDeviceNewer()) return nullptr;
  Texture::BackendData* data = t->backendData.get();
  auto* u = data && data->kind == &kUploadKind ? static_cast<Upload*>(data) : nullptr;
  if (!u || u->owner != this || !u->target || u->targetRevision != t->revision() || u->targetW != t->pixelsWide() ||
      u->targetH != t->pixelsHigh())
    return nullptr;
  return u->target;
}

// Copies a render target into the engine texture's pixels. It may be called in the middle of a
// frame, so the target in force is put back, and the clip with it.
bool SdlRenderBackend::readTarget(Upload* u, Texture& t) {
  if (!u->target) return false;
  const int w = u->targetW, h = u->targetH;
  // Four bytes per pixel, so 64x32 takes 8192; the casts come before the product so that it is not
  // computed in int.
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, u->target);
  const bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) == 0;
  SDL_SetRenderTarget(renderer_, prev);
  // Before the first frame the stack is empty and there is no current clip to restore.
  if (!targets_.empty()) applyClip();
  if (!ok) {
    log("render: cannot read the render target back: %s", SDL_GetError());
    return false;
  }
  flipRows(px, w, h);  // stored bottom-up
  t.setPixelsFromDevice(std::move(px));
  ++stats_.targets;
  return true;
}

SDL_Texture* SdlRenderBackend::textureFor(Texture* t, Upload** upload) {
  if (!t->hasPixels()) return nullptr;
  Upload* u = uploadFor(t);
  if (upload) *upload = u;
  if (u->tex && u->rowsIn < u->h) {
    // An upload ahead still under way: the rest of it now, unless the
    // pixels changed since it began (then the whole picture goes again).
    if (u->pixelRevision != t->pixelRevision()) {
      u->rowsIn = u->h;
    } else if (!uploadRows(t, u, SIZE_MAX)) {
      return nullptr;
    } else {
      u->revision = t->revision();
      SDL_SetTextureScaleMode(u->tex, t->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      return u->tex;
    }
  }
  if (u->revision == t->revision() && (u->tex || u->failed)) return u->tex;
  const int w = t->pixelsWide(), h = t->pixelsHigh();
  if (u->tex && !u->failed && u->pixelRevision == t->pixelRevision() && u->w == w && u->h == h) {
    // Only the sampling changed: the uploaded pixels stand.
    SDL_SetTextureScaleMode(u->tex, t->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    u->revision = t->revision();
    return u->tex;
  }
  if (!startUpload(t, u) || !uploadRows(t, u, SIZE_MAX)) return nullptr;
  return u->tex;
}

bool SdlRenderBackend::startUpload(Texture* t, Upload* u) {
  const int w = t->pixelsWide(), h = t->pixelsHigh();
  // Pixels let go after an upload come back from their file here only when
  // the device lost its copy (a reset, which is no normal frame) or another
  // renderer draws the texture: a blocking decode.
  if (t->isReleased() && !t->restorePixels()) {
    u->revision = t->revision();
    u->failed = true;
    return false;
  }
  u->revision = t->revision();
  u->pixelRevision = t->pixelRevision();
  u->failed = true;
  if (t->pixels().size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 || w <= 0 || h <= 0) {
    log("render: texture '%s' has %zu bytes for %dx%d pixels; drawn as a placeholder", t->key().c_str(),
        t->pixels().size(), w, h);
    return false;
  }
  if (!u->tex || u->w != w || u->h != h) {
    if (u->tex) SDL_DestroyTexture(u->tex);
    u->tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    u->stateKnown = false;
    u->w = w;
    u->h = h;
    if (!u->tex) {
      log("render: cannot upload texture '%s' (%dx%d): %s", t->key().c_str(), w, h, SDL_GetError());
      return false;
    }
  }
  u->rowsIn = 0;
  return true;
}

bool SdlRenderBackend::uploadRows(Texture* t, Upload* u, std::size_t budget) {
  const std::size_t pitch = static_cast<std::size_t>(u->w) * 4;
  const int rows =
      static_cast<int>(std::clamp<std::size_t>(budget / pitch, 1, static_cast<std::size_t>(u->h - u->rowsIn)));
  const SDL_Rect band{0, u->rowsIn, u->w, rows};
  if (SDL_UpdateTexture(u->tex, &band, t->pixels().data() + static_cast<std::size_t>(u->rowsIn) * pitch,
                        static_cast<int>(pitch)) != 0) {
    log("render: cannot upload texture '%s' (%dx%d): %s", t->key().c_str(), u->w, u->h, SDL_GetError());
    // Half a picture is worse than the placeholder.
    SDL_DestroyTexture(u->tex);
    u->tex = nullptr;
    u->rowsIn = 0;
    return false;
  }
  u->rowsIn += rows;
  if (u->rowsIn < u->h) return true;
  SDL_SetTextureScaleMode(u->tex, t->isAntiAlias() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  u->failed = false;
  ++stats_.uploads;
  ++uploadsInPass_;
  // The device holds the picture now; a texture with a file behind it need
  // not hold it too.
  t->releasePixels();
  if (t->isReleased()) releasedSinceReturn_ += static_cast<std::size_t>(u->w) * static_cast<std::size_t>(u->h) * 4;
  return true;
}

void SdlRenderBackend::uploadAhead(Texture* texture) {
  if (texture) ahead_.emplace_back(texture);
}

void SdlRenderBackend::uploadAheadWithin(std::size_t budget) {
  std::size_t used = 0;
  while (!ahead_.empty() && used < budget) {
    Texture* t = ahead_.front().get();
    // Render targets and placeholders have nothing to upload; pixels let go
    // are on some device already, and a decode here is what this avoids.
    Upload* u = t->hasPixels() && !t->isDeviceNewer() ? uploadFor(t) : nullptr;
    const bool underWay = u && u->tex && u->rowsIn < u->h;
    if (!u || (!underWay && ((u->revision == t->revision() && (u->tex || u->failed)) || t->isReleased()))) {
      ahead_.pop_front();
      continue;
    }
    if (!underWay) {
      // The software renderer clears a texture it creates: that counts too.
      const std::size_t bytes =
          static_cast<std::size_t>(t->pixelsWide()) * static_cast<std::size_t>(t->pixelsHigh()) * 4;
      const bool fresh = !u->tex || u->w != t->pixelsWide() || u->h != t->pixelsHigh();
      if (fresh && used > 0 && used + bytes > budget) break;
      if (!startUpload(t, u)) {
        ahead_.pop_front();
        continue;
      }
      if (fresh) used += bytes;
      if (used >= budget) break;
    }
    const std::size_t pitch = static_cast<std::size_t>(u->w) * 4;
    const int before = u->rowsIn;
    if (!uploadRows(t, u, budget - used)) {
      ahead_.pop_front();
      continue;
    }
    used += static_cast<std::size_t>(u->rowsIn - before) * pitch;
    if (u->rowsIn >= u->h) {
      ++stats_.ahead;
      ahead_.pop_front();
    }
  }
  // A frame that uploads ahead is busy already: freed memory waits for a
  // quiet one.
  if (used > 0) ++uploadsInPass_;
}

// Gives a texture of at least w by h, kept between quads and still holding old pixels, so callers
// must write the part they use. Kind 0 can be drawn into, kind 1 is filled from memory.
SDL_Texture* SdlRenderBackend::scratch(int kind, int w, int h) {
  if (scratch_[kind] && scratchW_[kind] >= w && scratchH_[kind] >= h) return scratch_[kind];
  if (scratch_[kind]) SDL_DestroyTexture(scratch_[kind]);
  Size out = outputSize();
  // Grows to at least the output size, so that quads of rising size do not each make a new
  // texture: with 200 held, 300 wanted and an 800 wide output it becomes 800.
  int nw = std::max({w, scratchW_[kind], static_cast<int>(out.width)});
  int nh = std::max({h, scratchH_[kind], static_cast<int>(out.height)});
  scratch_[kind] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                     kind == 0 ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING, nw, nh);
  // A failed creation records zero, and the next call tries again.
  scratchW_[kind] = scratch_[kind] ? nw : 0;
  scratchH_[kind] = scratch_[kind] ? nh : 0;
  if (scratch_[kind]) SDL_SetTextureBlendMode(scratch_[kind], SDL_BLENDMODE_NONE);
  return scratch_[kind];
}

// ---------------------------------------------------------------------------
// The frame

void SdlRenderBackend::render(const DrawList& list, Size designSize) {
  // A list of render-target passes only (a render texture's end()) leaves
  // the screen alone.
  const auto& cmds = list.commands();
  const bool targetsOnly = !cmds.empty() && cmds.front().kind == DrawCommand::Kind::BeginTarget &&
                           cmds.back().kind == DrawCommand::Kind::EndTarget;
  beginFrame(designSize, !targetsOnly);
  uploadsInPass_ = 0;
  const std::size_t n = cmds.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Kept quads are read where their nodes keep them, apart on the heap;
    // a kept copy takes fewer instructions than a miss on its memory.
    if (i + 4 < n) {
      const char* ahead = reinterpret_cast<const char*>(&cmds[i + 4]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    const DrawCommand& cmd = cmds[i];
    switch (cmd.kind) {
      case DrawCommand::Kind::Quad:
        if (!drawKept(cmd)) drawQuad(cmd);
        break;
      case DrawCommand::Kind::PushClip:
        pushClip(cmd.clip);
        break;
      case DrawCommand::Kind::PopClip:
        popClip();
        break;
      case DrawCommand::Kind::BeginTarget:
        beginTarget(cmd);
        break;
      case DrawCommand::Kind::EndTarget:
        endTarget();
        break;
    }
  }
  if (targets_.size() > 1) {
    if (!warnedOpen_) log("render: %zu render targets left open at the end of the frame", targets_.size() - 1);
    warnedOpen_ = true;
    while (targets_.size() > 1) endTarget();
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (!targetsOnly && !ahead_.empty()) uploadAheadWithin(kUploadAheadBytes);
  // The pixels let go stay resident in the allocator's heaps until handed
  // back. Not while pictures come in (a screen's first frames, busy
  // already): the first frame after that uploads nothing, and pays for it.
  if (releasedSinceReturn_ >= kReturnFreedFrom && uploadsInPass_ == 0) {
    returnFreedMemoryToTheSystem();
    releasedSinceReturn_ = 0;
    ++stats_.returns;
  }
}

void SdlRenderBackend::restoreLost() {
  lostReleased_ = false;
  // Decoded again now, all at once: the first frame after a reset is no
  // normal frame, and no later one shall wait on a file. What the host's
  // reload of every texture brought back meanwhile is not decoded twice.
  for (Upload* u : uploads_)
    if (u->texture && u->texture->isReleased() && !u->tex) u->texture->restorePixels();
}

void SdlRenderBackend::beginFrame(Size designSize, bool clearScreen) {
  if (lostReleased_) restoreLost();
  Size out = outputSize();
  if (designSize.width <= 0 || designSize.height <= 0) designSize = out;
  view_.setSurfaceSize(out.width, out.height);
  view_.setDesignSize(designSize.width, designSize.height);
  Rect vp = view_.designToSurface(Rect(0, 0, designSize.width, designSize.height));

  TargetState screen;
  screen.map.ox = vp.origin.x;
  screen.map.oy = vp.origin.y;
  screen.map.sx = vp.size.width / designSize.width;
  screen.map.sy = vp.size.height / designSize.height;
  screen.map.designH = designSize.height;
  int x0 = std::max(0, static_cast<int>(std::lround(vp.minX())));
  int y0 = std::max(0, static_cast<int>(std::lround(vp.minY())));
  int x1 = std::min(static_cast<int>(out.width), static_cast<int>(std::lround(vp.maxX())));
  int y1 = std::min(static_cast<int>(out.height), static_cast<int>(std::lround(vp.maxY())));
  screen.bounds = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  screen.fullW = static_cast<int>(out.width);
  screen.fullH = static_cast<int>(out.height);
  const Mapping& was = screenMap_;
  if (screen.map.ox != was.ox || screen.map.oy != was.oy || screen.map.sx != was.sx || screen.map.sy != was.sy ||
      screen.map.designH != was.designH) {
    ++mapping_;
    screenMap_ = screen.map;
  }
  targets_.clear();
  targets_.push_back(std::move(screen));

  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (clearScreen) {
    SDL_SetRenderDrawColor(renderer_, clearColor_.r, clearColor_.g, clearColor_.b, clearColor_.a);
    SDL_RenderClear(renderer_);
  }
  applyClip();
}

// Each pushed clip is already cut to the one below it, so the top of the stack alone is enough.
// The reference points into the stack and does not survive a push or pop.
const SdlRenderBackend::ClipRect& SdlRenderBackend::currentClip() const {
  const TargetState& t = targets_.back();
  return t.clips.empty() ? t.bounds : t.clips.back();
}

void SdlRenderBackend::applyClip() {
  const ClipRect& c = currentClip();
  clipKey_ =
      static_cast<uint64_t>(static_cast<uint16_t>(c.x)) | static_cast<uint64_t>(static_cast<uint16_t>(c.y)) << 16 |
      static_cast<uint64_t>(static_cast<uint16_t>(c.w)) << 32 | static_cast<uint64_t>(static_cast<uint16_t>(c.h)) << 48;
  // Quads are kept on the screen only (a render target's mapping is its own).
  keptKey_ = targets_.size() == 1 ? id_ << 32 | mapping_ : ~uint64_t{0};
  // A clip that is the whole target is no clip: the renderer then skips
  // clipping every copy against it.
  const TargetState& t = targets_.back();
  if (c.x == 0 && c.y == 0 && c.w == t.fullW && c.h == t.fullH && c.w > 0 && c.h > 0) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  SDL_Rect r{c.x, c.y, c.w, c.h};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderBackend::pushClip(const Rect& rect) {
  TargetState& t = targets_.back();
  Vec2 a = t.map.apply(rect.origin);
  Vec2 b = t.map.apply(Vec2(rect.maxX(), rect.maxY()));
  // The mapping turns y over, so the rectangle's origin can end up with the larger value; min and
  // max put the edges in order.
  int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
  int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
  int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  const ClipRect& cur = currentClip();
  x0 = std::max(x0, cur.x);
  y0 = std::max(y0, cur.y);
  x1 = std::min(x1, cur.x + cur.w);
  y1 = std::min(y1, cur.y + cur.h);
  // With a current clip of 0 to 100, pushing 80 to 150 leaves a width of 20, while 120 to 150
  // gives -20, stored as 0. The empty clip is pushed all the same, so that its pop finds a match,
  // and drawQuad skips everything under it.
  t.clips.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
  applyClip();
}

void SdlRenderBackend::popClip() {
  TargetState& t = targets_.back();
  // The clips belong to their target, so a surplus pop inside a render target cannot take one from
  // the target beneath; bounds always remains.
  if (t.clips.empty()) {
    if (!warnedClip_) log("render: clip popped without a matching push");
    warnedClip_ = true;
    return;
  }
  t.clips.pop_back();
  applyClip();
}

// Pushes an entry in every case, so that the matching endTarget has one to pop. If no device
// target could be had, the entry has empty bounds and its quads are dropped.
void SdlRenderBackend::beginTarget(const DrawCommand& cmd) {
  TargetState st;
  Texture* t = cmd.texture.get();
  st.texture = t;
  if (t && t->pixelsWide() > 0 && t->pixelsHigh() > 0) {
    const int w = t->pixelsWide(), h = t->pixelsHigh();
    Upload* u = uploadFor(t);
    // The target already shows the texture's image: draw on top of it.
    const bool onDevice = deviceImage(t) != nullptr;
    // deviceImage already compares sizes, so a target that is remade here never held the current
    // image, and onDevice is false for it.
    if (!u->target || u->targetW != w || u->targetH != h) {
      if (u->target) SDL_DestroyTexture(u->target);
      u->target = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
      u->targetW = w;
      u->targetH = h;
      if (!u->target) log("render: cannot make a %dx%d render target: %s", w, h, SDL_GetError());
    }
    st.sdlTarget = u->target;
    if (st.sdlTarget) {
      // Start from what the texture holds unless asked to clear.
      SDL_Texture* old = cmd.clear || onDevice ? nullptr : textureFor(t);
      SDL_SetRenderTarget(renderer_, st.sdlTarget);
      SDL_RenderSetClipRect(renderer_, nullptr);
      if (cmd.clear)
        SDL_SetRenderDrawColor(renderer_, cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a);
      else
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
      // A new target has undefined contents and an old one may show an earlier picture; only an
      // image known to be current is left in place to be drawn on.
      if (cmd.clear || !onDevice) SDL_RenderClear(renderer_);
      if (old) {
        // The stored image is bottom-up.
        setTextureState(u, old, SDL_BLENDMODE_NONE, Rgba(255, 255, 255, 255));
        SDL_RenderCopyEx(renderer_, old, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
      }
      // A render target's height takes the place of the design height here, so that y is turned
      // over within the texture itself.
      st.map.designH = static_cast<float>(h);
      st.bounds = {0, 0, w, h};
      st.fullW = w;
      st.fullH = h;
    }
  } else {
    log("render: render target without a texture; its drawing is dropped");
  }
  if (!st.sdlTarget) st.bounds = {0, 0, 0, 0};
  targets_.push_back(std::move(st));
  applyClip();
}

void SdlRenderBackend::endTarget() {
  // The screen entry must never be popped, because drawing and clipping use targets_.back()
  // without a check.
  if (targets_.size() <= 1) {
    if (!warnedEnd_) log("render: render target ended without a begin");
    warnedEnd_ = true;
    return;
  }
  TargetState st = std::move(targets_.back());
  targets_.pop_back();
  if (st.sdlTarget) {
    // The image stays on the device; it is read back only when someone asks
    // for the pixels (a screenshot) or the device goes away.
    st.texture->markDeviceNewer();
    // Taken after markDeviceNewer, so that the number stored is the one deviceImage will compare
    // with.
    uploadFor(st.texture)->targetRevision = st.texture->revision();
  }
  // Goes back to the enclosing target, so passes can be nested; the bottom entry stands for the
  // screen.
  SDL_SetRenderTarget(renderer_, targets_.back().sdlTarget);
  applyClip();
}

// ---------------------------------------------------------------------------
// Quads

bool SdlRenderBackend::blendModeFor(Blend b, SDL_BlendMode* mode) {
  // The three common functions map to built-in SDL modes and need no probing. Any other pair is
  // composed and tried once on this renderer; false tells the caller to blend by hand.
  if (b == Blend::normal()) {
    *mode = SDL_BLENDMODE_BLEND;
    return true;
  }
  if (b == Blend::additive()) {
    *mode = SDL_BLENDMODE_ADD;
    return true;
  }
  if (b.src == BlendFactor::One && b.dst == BlendFactor::Zero) {
    *mode = SDL_BLENDMODE_NONE;
    return true;
  }
  SDL_BlendFactor s{}, d{};
  toSdlFactor(b.src, &s);
  toSdlFactor(b.dst, &d);
  *mode = SDL_ComposeCustomBlendMode(s, d, SDL_BLENDOPERATION_ADD, s, d, SDL_BLENDOPERATION_ADD);
  // The answer is kept per mode, so the probe below runs once for each blend function and not for
  // each quad.
  auto it = blendSupport_.find(static_cast<uint32_t>(*mode));
  if (it != blendSupport_.end()) return it->second;
  if (!probe_) probe_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 1, 1);
  // Both settings are tried because textured quads use the texture's mode and flat ones the
  // renderer's draw mode.
  bool ok = probe_ && SDL_SetTextureBlendMode(probe_, *mode) == 0 && SDL_SetRenderDrawBlendMode(renderer_, *mode) == 0;
  // The probe changed the renderer's draw mode, so it is put back.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  blendSupport_[static_cast<uint32_t>(*mode)] = ok;
  return ok;
}

void SdlRenderBackend::setTextureState(Upload* u, SDL_Texture* tex, SDL_BlendMode mode, Rgba color) {
  // Runs of sprites from one texture mostly ask for what it already has.
  const uint32_t packed = packColor(color);
  const bool own = u && u->tex == tex;
  if (own && u->stateKnown && u->stateMode == mode && u->stateColor == packed) return;
  SDL_SetTextureBlendMode(tex, mode);
  SDL_SetTextureColorMod(tex, color.r, color.g, color.b);
  SDL_SetTextureAlphaMod(tex, color.a);
  if (own) {
    u->stateKnown = true;
    u->stateMode = mode;
    u->stateColor = packed;
  }
}

// A quad unchanged since the last frame, on the same target, mapping and
// clip, from the same upload of the same image: its copy as worked out then.
// Kept small and apart from drawQuad, which every other quad takes.
bool SdlRenderBackend::drawKept(const DrawCommand& cmd) {
  const PreparedQuad& p = cmd.prepared;
  if (p.backend != keptKey_ || p.clip != clipKey_) return false;
  Texture* t = cmd.texture.get();
  Texture::BackendData* data = t ? t->backendData.get() : nullptr;
  if (!data || data != p.upload) return false;
  auto* u = static_cast<Upload*>(data);
  if (u->revision != p.revision || u->revision != t->revision() || !u->tex || t->isDeviceNewer()) return false;
  ++stats_.kept;
  if (p.culled) {
    ++stats_.culled;
    return true;
  }
  const auto mode = static_cast<SDL_BlendMode>(p.mode);
  if (!u->stateKnown || u->stateMode != mode || u->stateColor != packColor(cmd.color))
    setTextureState(u, u->tex, mode, cmd.color);
  const SDL_Rect src{p.src[0], p.src[1], p.src[2], p.src[3]};
  const SDL_FRect dst{p.dst[0], p.dst[1], p.dst[2], p.dst[3]};
  SDL_RenderCopyF(renderer_, u->tex, p.whole ? nullptr : &src, &dst);
  ++stats_.copies;
  return true;
}

void SdlRenderBackend::drawQuad(const DrawCommand& cmd) {
  const ClipRect& clip = currentClip();
  if (clip.w <= 0 || clip.h <= 0) return;

  Blend blend = cmd.blend;
  if (!(blend == Blend::normal()) && (!isKnown(blend.src) || !isKnown(blend.dst))) {
    if (!warnedBlend_)
      log("render: unknown blend function (0x%x, 0x%x); drawing with normal blending", static_cast<unsigned>(blend.src),
          static_cast<unsigned>(blend.dst));
    warnedBlend_ = true;
    blend = Blend::normal();
  }

  Texture* t = cmd.texture.get();
  SDL_Texture* tex = nullptr;
  bool deviceSource = false;  // a render target, whose rows run top-down
  Upload* upload = nullptr;   // the texture's upload when `tex` is its own image
  Rgba color = cmd.color;
  float tw = 0, th = 0;
  if (t) {
    if (targets_.back().texture == t) {
      if (!warnedSelf_) log("render: texture '%s' drawn into itself; skipped", t->key().c_str());
      warnedSelf_ = true;
      return;
    }
    if ((tex = deviceImage(t))) {
      deviceSource = true;
    } else {
      tex = textureFor(t, &upload);
    }
    if (tex) {
      tw = static_cast<float>(t->pixelsWide());
      th = static_cast<float>(t->pixelsHigh());
    } else {
      color = modulate(kPlaceholderColor, color);
    }
  }
  if (color.a == 0 && blend.src == BlendFactor::SrcAlpha &&
      (blend.dst == BlendFactor::OneMinusSrcAlpha || blend.dst == BlendFactor::One))
    return;

  if (tex && !deviceSource && drawPlainCopy(cmd, upload, tw, th, color, blend)) return;

  sdl::TexPolygon poly = sdl::quadPolygon(cmd.pos, cmd.uv);
  if (tex) {
    if (!sdl::liesOnTexture(poly, tw, th)) poly = sdl::clipToTexture(poly, tw, th);
    if (poly.empty()) return;
    // The engine's copy of a render texture is stored bottom-up, the target
    // top-down.
    if (deviceSource)
      for (sdl::TexVertex& v : poly) v.uv.y = th - v.uv.y;
  }
  const Mapping& map = targets_.back().map;
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    sdl::TexVertex& v = poly[i];
    v.pos = map.apply(v.pos);
    if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || std::fabs(v.pos.x) > kFar || std::fabs(v.pos.y) > kFar) {
      if (!warnedFar_) log("render: quad with a corner at (%g, %g) skipped", v.pos.x, v.pos.y);
      warnedFar_ = true;
      return;
    }
    x0 = i ? std::min(x0, v.pos.x) : v.pos.x;
    x1 = i ? std::max(x1, v.pos.x) : v.pos.x;
    y0 = i ? std::min(y0, v.pos.y) : v.pos.y;
    y1 = i ? std::max(y1, v.pos.y) : v.pos.y;
  }
  // Nothing of it inside the clip: nothing to do.
  if (x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.w || y0 >= clip.y + clip.h) {
    ++stats_.culled;
    return;
  }

  // An opaque flat colour with the normal blend covers what is beneath: a
  // copy gives the same pixels without the blending.
  if (!tex && color.a == 255 && blend == Blend::normal()) blend = {BlendFactor::One, BlendFactor::Zero};
  SDL_BlendMode mode;
  if (!blendModeFor(blend, &mode)) {
    drawComposed(deviceSource ? nullptr : upload, tex, poly, tw, th, color, blend);
    return;
  }
  if (tex) {
    setTextureState(deviceSource ? nullptr : upload, tex, mode, color);
    if (drawAsCopy(tex, poly)) return;
  } else {
    SDL_SetRenderDrawBlendMode(renderer_, mode);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    if (drawAsCopy(nullptr, poly)) return;
  }
  if (x0 < clip.x - 1 || y0 < clip.y - 1 || x1 > clip.x + clip.w + 1 || y1 > clip.y + clip.h + 1) {
    if (!cutGeometryToClip(cmd, deviceSource ? th : -1, poly)) return;
    ++stats_.cut;
  }
  drawGeometry(deviceSource ? nullptr : upload, tex, mode, poly, tw, th, color);
}

// The common sprite: an upright, unflipped rectangle showing whole pixels of
// its texture, all of it on the texture. Drawn with the same copy the general
// path ends in, without building and clipping its polygon first. False (and
// nothing done) for every other quad.
bool SdlRenderBackend::drawPlainCopy(const DrawCommand& cmd, Upload* upload, float tw, float th, Rgba color,
                                     Blend blend) {
  SDL_Texture* const tex = upload->tex;
  const Vec2* p = cmd.pos;
  const Vec2* uv = cmd.uv;
  if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[2].x || p[1].x != p[3].x) return false;
  if (uv[0].x != uv[2].x || uv[1].x != uv[3].x || uv[0].y != uv[1].y || uv[2].y != uv[3].y) return false;
  const float u0 = uv[0].x, u1 = uv[1].x, v0 = uv[2].y, v1 = uv[0].y;
  if (!(u0 >= 0 && u1 <= tw && v0 >= 0 && v1 <= th && u1 - u0 >= 1 && v1 - v0 >= 1)) return false;
  if (!nearInt(u0) || !nearInt(u1) || !nearInt(v0) || !nearInt(v1)) return false;
  const Mapping& map = targets_.back().map;
  if (!(map.sx > 0 && map.sy > 0)) return false;
  // Bottom-left and top-right corners on the target, y down.
  const Vec2 bl = map.apply(p[0]), tr = map.apply(p[3]);
  const float x0 = bl.x, x1 = tr.x, y0 = tr.y, y1 = bl.y;
  if (!(x1 - x0 >= kEps && y1 - y0 >= kEps)) return false;
  if (!(std::fabs(x0) <= kFar && std::fabs(x1) <= kFar && std::fabs(y0) <= kFar && std::fabs(y1) <= kFar)) return false;
  // Kept for the next frames when the node keeps it (on the screen only: a
  // render target's mapping is its own).
  PreparedQuad* keep = targets_.size() == 1 ? cmd.keep : nullptr;
  const ClipRect& clip = currentClip();
  if (x1 <= clip.x || y1 <= clip.y || x0 >= clip.x + clip.w || y0 >= clip.y + clip.h) {
    ++stats_.culled;
    if (keep) {
      prepare(*keep, upload);
      keep->culled = true;
    }
    return true;
  }
  SDL_BlendMode mode;
  if (!blendModeFor(blend, &mode)) return false;
  setTextureState(upload, tex, mode, color);
  SDL_Rect src{static_cast<int>(roundToLong(u0)), static_cast<int>(roundToLong(v0)),
               static_cast<int>(roundToLong(u1 - u0)), static_cast<int>(roundToLong(v1 - v0))};
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  if (x0 < clip.x || y0 < clip.y || x1 > clip.x + clip.w || y1 > clip.y + clip.h) cutToClip(src, dst, false, false);
  // The whole texture needs no source rectangle.
  const bool whole = src.x == 0 && src.y == 0 && src.w == static_cast<int>(tw) && src.h == static_cast<int>(th);
  SDL_RenderCopyF(renderer_, tex, whole ? nullptr : &src, &dst);
  ++stats_.copies;
  if (keep) {
    prepare(*keep, upload);
    keep->mode = static_cast<uint32_t>(mode);
    keep->whole = whole;
    keep->src[0] = src.x;
    keep->src[1] = src.y;
    keep->src[2] = src.w;
    keep->src[3] = src.h;
    keep->dst[0] = dst.x;
    keep->dst[1] = dst.y;
    keep->dst[2] = dst.w;
    keep->dst[3] = dst.h;
  }
  return true;
}

void SdlRenderBackend::prepare(PreparedQuad& p, const Upload* upload) const {
  p.backend = keptKey_;
  p.clip = clipKey_;
  p.upload = static_cast<const Texture::BackendData*>(upload);
  p.revision = upload->revision;
  p.culled = false;
}

void SdlRenderBackend::cutToClip(SDL_Rect& src, SDL_FRect& dst, bool flipX, bool flipY) {
  const ClipRect& c = currentClip();
  const SDL_Rect was = src;
  cutAxis(dst.x, dst.w, src.x, src.w, flipX, c.x, c.x + c.w);
  cutAxis(dst.y, dst.h, src.y, src.h, flipY, c.y, c.y + c.h);
  if (was.w != src.w || was.h != src.h) ++stats_.cut;
}

bool SdlRenderBackend::cutGeometryToClip(const DrawCommand& cmd, float flipHeight, sdl::TexPolygon& poly) {
  const ClipRect& c = currentClip();
  // A pixel to spare on each side, so that the pixels along the clip's edge
  // rasterise as they did uncut.
  const float bx0 = static_cast<float>(c.x - 1), by0 = static_cast<float>(c.y - 1);
  const float bx1 = static_cast<float>(c.x + c.w + 1), by1 = static_cast<float>(c.y + c.h + 1);
  if (!cmd.texture) {
    poly = sdl::clipToBox(poly, bx0, by0, bx1, by1);
    return !poly.empty();
  }
  // SDL's triangle rasteriser takes texture coordinates to whole texels, so
  // a textured quad is cut along texel lines: the texels that the clip shows,
  // and one more around them for linear sampling. The corners left then sit
  // on whole texels, as the uncut ones did, and every texel lands where it
  // did before.
  const Mapping& map = targets_.back().map;
  Vec2 p[3], uv[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = map.apply(cmd.pos[i]);
    uv[i] = cmd.uv[i];
    if (flipHeight >= 0) uv[i].y = flipHeight - uv[i].y;
  }
  // Pixels to texels: uv = uv0 + M (pos - p0).
  const Vec2 e1 = p[1] - p[0], e2 = p[2] - p[0], f1 = uv[1] - uv[0], f2 = uv[2] - uv[0];
  const float det = e1.x * e2.y - e2.x * e1.y;
  if (std::fabs(det) < kEps) return true;  // flat: left as it is
  auto toUv = [&](float x, float y) {
    const float dx = x - p[0].x, dy = y - p[0].y;
    const float a = (dx * e2.y - e2.x * dy) / det, b = (e1.x * dy - dx * e1.y) / det;
    return uv[0] + f1 * a + f2 * b;
  };
  const Vec2 corners[4] = {toUv(bx0, by0), toUv(bx1, by0), toUv(bx0, by1), toUv(bx1, by1)};
  float u0 = corners[0].x, u1 = u0, v0 = corners[0].y, v1 = v0;
  for (const Vec2& q : corners) {
    u0 = std::min(u0, q.x);
    u1 = std::max(u1, q.x);
    v0 = std::min(v0, q.y);
    v1 = std::max(v1, q.y);
  }
  poly = sdl::clipToTexels(poly, std::floor(u0) - 1, std::floor(v0) - 1, std::ceil(u1) + 1, std::ceil(v1) + 1);
  return !poly.empty();
}

// Axis-aligned quads whose source rectangle lies on whole pixels, drawn as
// a copy (or a filled rectangle without texture). False when the quad is
// not of that kind.
bool SdlRenderBackend::drawAsCopy(SDL_Texture* tex, const sdl::TexPolygon& poly) {
  if (poly.size() != 4) return false;
  float x0 = poly[0].pos.x, x1 = x0, y0 = poly[0].pos.y, y1 = y0;
  float u0 = poly[0].uv.x, u1 = u0, v0 = poly[0].uv.y, v1 = v0;
  for (const sdl::TexVertex& v : poly) {
    x0 = std::min(x0, v.pos.x);
    x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y);
    y1 = std::max(y1, v.pos.y);
    u0 = std::min(u0, v.uv.x);
    u1 = std::max(u1, v.uv.x);
    v0 = std::min(v0, v.uv.y);
    v1 = std::max(v1, v.uv.y);
  }
  if (x1 - x0 < kEps || y1 - y0 < kEps) return true;  // nothing to see
  int flipX = -1, flipY = -1;
  for (const sdl::TexVertex& v : poly) {
    bool left = near(v.pos.x, x0), bottom = near(v.pos.y, y0);
    if (!left && !near(v.pos.x, x1)) return false;
    if (!bottom && !near(v.pos.y, y1)) return false;
    if (!tex) continue;
    bool uLow = near(v.uv.x, u0), vLow = near(v.uv.y, v0);
    if (!uLow && !near(v.uv.x, u1)) return false;
    if (!vLow && !near(v.uv.y, v1)) return false;
    int fx = left == uLow ? 0 : 1, fy = bottom == vLow ? 0 : 1;
    if ((flipX >= 0 && flipX != fx) || (flipY >= 0 && flipY != fy)) return false;
    flipX = fx;
    flipY = fy;
  }
  SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
  if (!tex) {
    SDL_RenderFillRectF(renderer_, &dst);
    ++stats_.copies;
    return true;
  }
  if (!nearInt(u0) || !nearInt(u1) || !nearInt(v0) || !nearInt(v1)) return false;
  SDL_Rect src{static_cast<int>(roundToLong(u0)), static_cast<int>(roundToLong(v0)),
               static_cast<int>(roundToLong(u1 - u0)), static_cast<int>(roundToLong(v1 - v0))};
  if (src.w <= 0 || src.h <= 0) return true;
  cutToClip(src, dst, flipX == 1, flipY == 1);
  int flip = (flipX == 1 ? SDL_FLIP_HORIZONTAL : 0) | (flipY == 1 ? SDL_FLIP_VERTICAL : 0);
  if (flip)
    SDL_RenderCopyExF(renderer_, tex, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  else
    SDL_RenderCopyF(renderer_, tex, &src, &dst);
  ++stats_.copies;
  return true;
}

void SdlRenderBackend::drawGeometry(Upload* u, SDL_Texture* tex, SDL_BlendMode mode, const sdl::TexPolygon& poly,
                                    float tw, float th, Rgba color, bool counted) {
  if (poly.size() < 3) return;
  // Clearing keeps the capacity, so the buffers are not allocated anew for each quad.
  vertices_.clear();
  indices_.clear();
  SDL_Color c{color.r, color.g, color.b, color.a};
  for (const sdl::TexVertex& v : poly) {
    SDL_Vertex sv;
    sv.position = {v.pos.x, v.pos.y};
    sv.color = c;
    // SDL wants coordinates from 0 to 1: u = 32 on a texture 128 wide becomes 0.25. Without a
    // texture tw and th may be 0 and are not used.
    sv.tex_coord = tex ? SDL_FPoint{v.uv.x / tw, v.uv.y / th} : SDL_FPoint{0, 0};
    vertices_.push_back(sv);
  }
  // A fan from corner 0, which is valid because the polygon is convex: four corners give 0 1 2 and
  // 0 2 3, five give one triangle more.
  for (std::size_t i = 1; i + 1 < poly.size(); ++i) {
    indices_.push_back(0);
    indices_.push_back(static_cast<int>(i));
    indices_.push_back(static_cast<int>(i + 1));
  }
  if (tex) {
    // The vertex colour carries the tint here.
    setTextureState(u, tex, mode, Rgba(255, 255, 255, 255));
  }
  SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                     static_cast<int>(indices_.size()));
  // drawComposed passes false for its helper draws, so that its quad is counted once, as composed.
  if (counted) ++stats_.geometry;
}

// A blend function the renderer cannot do: the quad is drawn alone into a
// scratch target, as coverage and as colour side by side (one read-back for
// both), the pixels beneath are read back, and the GL blend equation is
// applied by hand. The buffers are kept from quad to quad.
void SdlRenderBackend::drawComposed(Upload* u, SDL_Texture* tex, const sdl::TexPolygon& poly, float tw, float th,
                                    Rgba color, Blend blend) {
  if (poly.size() < 3) return;
  float x0 = poly[0].pos.x, x1 = x0, y0 = poly[0].pos.y, y1 = y0;
  for (const sdl::TexVertex& v : poly) {
    x0 = std::min(x0, v.pos.x);
    x1 = std::max(x1, v.pos.x);
    y0 = std::min(y0, v.pos.y);
    y1 = std::max(y1, v.pos.y);
  }
  const ClipRect& clip = currentClip();
  // Rounded outward so that partly covered pixels are included, then cut to the clip: 10.3 to 20.2
  // becomes 10 to 21, a width of 11.
  int bx0 = std::max(clip.x, static_cast<int>(std::floor(x0)));
  int by0 = std::max(clip.y, static_cast<int>(std::floor(y0)));
  int bx1 = std::min(clip.x + clip.w, static_cast<int>(std::ceil(x1)));
  int by1 = std::min(clip.y + clip.h, static_cast<int>(std::ceil(y1)));
  const int bw = bx1 - bx0, bh = by1 - by0;
  if (bw <= 0 || bh <= 0) return;
  // Twice the width, with the coverage in the left half and the colour in the right.
  SDL_Texture* work = scratch(0, 2 * bw, bh);
  SDL_Texture* out = scratch(1, bw, bh);
  if (!work || !out) {
    log("render: cannot compose a blend by hand: %s", SDL_GetError());
    return;
  }
  sdl::TexPolygon covLocal = poly, srcLocal = poly;
  for (sdl::TexVertex& v : covLocal) v.pos -= Vec2(static_cast<float>(bx0), static_cast<float>(by0));
  // Moves the quad one width further right than the coverage: with bx0 = 10 and bw = 11 the shift
  // is +1, so x = 10 lands on 11, the first column of the right half.
  for (sdl::TexVertex& v : srcLocal) v.pos -= Vec2(static_cast<float>(bx0 - bw), static_cast<float>(by0));
  const std::size_t n = static_cast<std::size_t>(bw) * static_cast<std::size_t>(bh) * 4;
  composeBoth_.resize(2 * n);
  composeDst_.resize(n);
  SDL_Rect both{0, 0, 2 * bw, bh};
  SDL_Rect local0{0, 0, bw, bh};

  SDL_SetRenderTarget(renderer_, work);
  SDL_RenderSetClipRect(renderer_, &both);
  // The fill must replace what earlier quads left in the scratch texture, so it may not be
  // blended.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderFillRect(renderer_, &both);
  // The coverage is drawn flat and opaque because the colour's own alpha cannot tell a transparent
  // texel inside the quad from a pixel outside it, and the blend function may change the pixel
  // under the former.
  drawGeometry(nullptr, nullptr, SDL_BLENDMODE_NONE, covLocal, 0, 0, Rgba(255, 255, 255, 255), false);
  drawGeometry(u, tex, SDL_BLENDMODE_NONE, srcLocal, tw, th, color, false);
  // SDL reads from the target in force, so this has to come before the switch back to the quad's
  // real target.
  SDL_RenderReadPixels(renderer_, &both, SDL_PIXELFORMAT_RGBA32, composeBoth_.data(), 2 * bw * 4);

  SDL_SetRenderTarget(renderer_, targets_.back().sdlTarget);
  applyClip();
  SDL_Rect area{bx0, by0, bw, bh};
  std::vector<uint8_t>& dst = composeDst_;
  SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, dst.data(), bw * 4);

  // Row r of the read-back holds the coverage, then the colour.
  const std::size_t row = static_cast<std::size_t>(bw) * 4;
  // Example with bw = 2, where a half row is 8 bytes: i = 8, the first pixel of the second row,
  // has its coverage at 16 and its colour at 24.
  auto covAt = [&](std::size_t i) { return composeBoth_[(i / row) * 2 * row + i % row]; };
  auto srcAt = [&](std::size_t i) { return &composeBoth_[(i / row) * 2 * row + row + i % row]; };
  for (std::size_t i = 0; i < n; i += 4) {
    if (covAt(i + 3) == 0) continue;  // outside the quad: keep what is there
    const uint8_t* src = srcAt(i);
    float s[4], d[4];
    for (int k = 0; k < 4; ++k) {
      // Both pixels are copied to floats first, since dst is overwritten channel by channel while
      // the factors still need the old values.
      s[k] = src[k] / 255.0f;
      d[k] = dst[i + static_cast<std::size_t>(k)] / 255.0f;
    }
    for (int k = 0; k < 4; ++k) {
      // With DstColor as source and Zero as destination factor, s = 0.5 and d = 0.5 give 0.25,
      // stored as 64. The clamp is for sums above 1, such as 0.8 + 0.6 with One and One.
      float r = s[k] * factor(blend.src, s, d, k) + d[k] * factor(blend.dst, s, d, k);
      dst[i + static_cast<std::size_t>(k)] = static_cast<uint8_t>(std::lround(std::clamp(r, 0.0f, 1.0f) * 255));
    }
  }
  SDL_UpdateTexture(out, &local0, dst.data(), bw * 4);
  // The scratch texture has blending off, so the finished pixels replace those beneath; pixels
  // outside the quad go back with the values just read.
  SDL_RenderCopy(renderer_, out, &local0, &area);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ++stats_.composed;
}

// ---------------------------------------------------------------------------
// Output

void SdlRenderBackend::present() { SDL_RenderPresent(renderer_); }

// Reads the target in force, which after render() is the screen. It should come before present(),
// because SDL leaves the back buffer undefined after that. On failure the result is empty and both
// sizes are 0.
std::vector<uint8_t> SdlRenderBackend::readPixels(int* width, int* height) const {
  Size out = outputSize();
  const int w = static_cast<int>(out.width), h = static_cast<int>(out.height);
  std::vector<uint8_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (w <= 0 || h <= 0 || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4) != 0) {
    log("render: cannot read the frame: %s", SDL_GetError());
    px.clear();
  }
  if (width) *width = px.empty() ? 0 : w;
  if (height) *height = px.empty() ? 0 : h;
  return px;
}

bool SdlRenderBackend::screenshot(const std::string& path) const {
  int w = 0, h = 0;
  std::vector<uint8_t> px = readPixels(&w, &h);
  if (px.empty()) return false;
  // The surface borrows the memory of px and does not copy it, so px has to live until the surface
  // is freed.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    log("render: screenshot '%s' failed: %s", path.c_str(), SDL_GetError());
    return false;
  }
  bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) log("render: cannot write screenshot '%s': %s", path.c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace engine
