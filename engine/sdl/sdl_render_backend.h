// Turns the draw list into pixels through SDL_Renderer.
//
// Axis-aligned quads whose source rectangle falls on whole pixels are plain
// copies (several times faster in the software renderer), tint and opacity
// going through the texture's colour and alpha modulation; everything else
// goes through SDL_RenderGeometry with the tint in the vertex colours. Textures are uploaded on first use and
// again whenever their pixels change; a texture without pixels (the
// placeholder of a missing image) is drawn as flat magenta. Once uploaded, a
// texture with a file behind it lets its own pixels go (see texture.h);
// after a device reset they are decoded again before the next frame draws.
//
// Every copy and geometry call is first cut down to the current clip, so
// that SDL never works on pixels off the target (the software renderer
// would allocate and fill them), and a quad wholly off it is not sent.
//
// The design space is shown letterboxed: scale and offset come from a
// GLView fed with the renderer's output size. Clip rectangles are in design
// points and nest by intersection. Render targets draw 1:1 in pixels into an
// SDL target texture, which stays the image: drawing the render texture
// samples it directly, and its pixels are read back into the engine texture,
// stored bottom-up (whoever shows a render texture flips it), only when they
// are asked for or the device goes away.
//
// Blend functions SDL knows (normal, additive, replace) map to its modes;
// the others become custom modes, and where the renderer refuses those (the
// software renderer does) they are composed by hand from read-back pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/color.h"
#include "engine/director/gl_view.h"
#include "engine/render/draw_list.h"
#include "engine/sdl/quad_clip.h"

namespace engine {

class SdlRenderBackend : public RenderBackend {
 public:
  // The flat colour of textures without pixels.
  static constexpr Rgba kPlaceholderColor{255, 0, 255, 255};

  // Software renderer on an off-screen surface of width × height pixels;
  // needs no video driver. Null (and a log line) when SDL fails.
  static std::unique_ptr<SdlRenderBackend> createHeadless(int width, int height);
  // The window's renderer: accelerated where available, else software.
  static std::unique_ptr<SdlRenderBackend> createForWindow(SDL_Window* window, bool vsync);

  ~SdlRenderBackend() override;
  SdlRenderBackend(const SdlRenderBackend&) = delete;
  SdlRenderBackend& operator=(const SdlRenderBackend&) = delete;

  void render(const DrawList& list, Size designSize) override;
  void deviceReset() override;
  // Queued, and uploaded at the end of the frames to come within
  // kUploadAheadBytes a frame (a big picture in bands of rows); a texture
  // drawn before its turn is uploaded whole then, as without the ask.
  void uploadAhead(Texture* texture) override;
  bool uploadsAheadDone() const override { return ahead_.empty(); }
  // About a millisecond of the software renderer's copying.
  static constexpr std::size_t kUploadAheadBytes = 1u << 20;

  // Shows the frame drawn by the last render().
  void present();
  // The current frame as RGBA8, top row first; empty on failure.
  std::vector<uint8_t> readPixels(int* width, int* height) const;
  // Writes the current frame as a PNG; false (and a log line) on failure.
  bool screenshot(const std::string& path) const;

  SDL_Renderer* sdlRenderer() const { return renderer_; }
  bool isSoftware() const { return software_; }
  // Output size in pixels.
  Size outputSize() const;
  // The view of the last frame (output size, design size, letterbox).
  const GLView& view() const { return view_; }
  // Colour of the letterbox bars and of the frame before drawing.
  void setClearColor(Rgba c) { clearColor_ = c; }

  struct Stats {
    uint64_t copies = 0;    // quads drawn as plain copies
    uint64_t geometry = 0;  // quads drawn with SDL_RenderGeometry
    uint64_t composed = 0;  // quads blended by hand
    uint64_t uploads = 0;   // texture uploads
    uint64_t ahead = 0;     // of those, uploads asked for ahead and done ahead
    uint64_t targets = 0;   // render targets read back (on demand)
    uint64_t culled = 0;    // quads wholly outside the clip
    uint64_t cut = 0;       // quads cut down to the clip before SDL saw them
    uint64_t kept = 0;      // quads drawn as worked out in an earlier frame
    uint64_t returns = 0;   // pixels let go handed back to the system
  };
  const Stats& stats() const { return stats_; }
  void resetStats() { stats_ = {}; }
  // How many uploaded textures are alive.
  std::size_t uploadedTextureCount() const { return uploads_.size(); }

  struct Upload;  // an uploaded texture (engine texture's backend data)

 private:
  SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* surface, bool software);

  // Where design points land on the current render target.
  struct Mapping {
    float ox = 0, oy = 0;  // pixel position of the design space's top-left
    float sx = 1, sy = 1;  // pixels per point
    float designH = 0;
    Vec2 apply(Vec2 p) const { return {ox + p.x * sx, oy + (designH - p.y) * sy}; }
  };
  struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
  };
  struct TargetState {
    Texture* texture = nullptr;  // null for the screen
    SDL_Texture* sdlTarget = nullptr;
    Mapping map;
    ClipRect bounds;           // everything may draw here (the viewport)
    int fullW = 0, fullH = 0;  // the whole target, in pixels
    std::vector<ClipRect> clips;
  };

  Upload* uploadFor(Texture* t);
  // `upload`, when given, receives the texture's upload.
  SDL_Texture* textureFor(Texture* t, Upload** upload = nullptr);
  // The render target that holds the texture's newest image, or null.
  SDL_Texture* deviceImage(Texture* t);
  // Reads a render target's image back into its texture.
  bool readTarget(Upload* u, Texture& t);
  // Creates the device texture an upload of `t` goes to; false (and the
  // upload failed) when it cannot be.
  bool startUpload(Texture* t, Upload* u);
  // Uploads the next rows of a started upload, about `budget` bytes (at
  // least a row); the last of them completes it. False on failure.
  bool uploadRows(Texture* t, Upload* u, std::size_t budget);
  void uploadAheadWithin(std::size_t budget);
  void forget(Upload* u);

  // Brings back, from their files, the pixels of the textures that had let
  // them go and lost the device's copy in a reset.
  void restoreLost();
  void beginFrame(Size designSize, bool clearScreen);
  // False (nothing done) unless the quad is drawn as kept from a frame before.
  // Inlined into the frame loop: most quads of most frames take it.
  [[gnu::always_inline]] inline bool drawKept(const DrawCommand& cmd);
  void drawQuad(const DrawCommand& cmd);
  bool drawPlainCopy(const DrawCommand& cmd, Upload* upload, float tw, float th, Rgba color, Blend blend);
  // Marks `p` as worked out now, from `upload`.
  void prepare(PreparedQuad& p, const Upload* upload) const;
  // Blend mode, colour and alpha modulation of `tex`; skipped when `u` (the
  // upload `tex` belongs to, or null) knows it has them already. Every change
  // of an upload's modulation goes through here.
  void setTextureState(Upload* u, SDL_Texture* tex, SDL_BlendMode mode, Rgba color);
  void pushClip(const Rect& r);
  void popClip();
  void beginTarget(const DrawCommand& cmd);
  void endTarget();
  void applyClip();
  const ClipRect& currentClip() const;

  // False when the renderer cannot do `b` itself.
  bool blendModeFor(Blend b, SDL_BlendMode* mode);
  bool drawAsCopy(SDL_Texture* tex, const sdl::TexPolygon& poly);
  // Cuts a copy that reaches past the current clip down to whole texels on
  // it (and a texel beyond), keeping where every texel lands.
  void cutToClip(SDL_Rect& src, SDL_FRect& dst, bool flipX, bool flipY);
  // The same for the polygon of `cmd` on the target (`flipHeight` >= 0 for
  // a render target's image, whose rows run the other way); false when
  // nothing is left.
  bool cutGeometryToClip(const DrawCommand& cmd, float flipHeight, sdl::TexPolygon& poly);
  // `u` is the upload `tex` belongs to, null for a render target's image.
  void drawGeometry(Upload* u, SDL_Texture* tex, SDL_BlendMode mode, const sdl::TexPolygon& poly, float tw, float th,
                    Rgba color, bool counted = true);
  void drawComposed(Upload* u, SDL_Texture* tex, const sdl::TexPolygon& poly, float tw, float th, Rgba color,
                    Blend blend);
  SDL_Texture* scratch(int kind, int w, int h);

  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // headless only
  bool software_ = false;
  const uint64_t id_;
  // What the quads a node keeps were worked out under: the screen's mapping
  // (counted up when it changes) and the current clip.
  Mapping screenMap_;
  uint32_t mapping_ = 1;
  uint64_t clipKey_ = 0;
  // What a kept quad's `backend` must be to be drawn as kept now: this
  // backend and its mapping, on the screen (never matched in a target).
  uint64_t keptKey_ = ~uint64_t{0};
  GLView view_;
  Rgba clearColor_{0, 0, 0, 255};
  std::vector<TargetState> targets_;
  std::unordered_set<Upload*> uploads_;
  std::deque<RefPtr<Texture>> ahead_;  // asked to be uploaded ahead, in order
  SDL_Texture* scratch_[2] = {nullptr, nullptr};
  int scratchW_[2] = {0, 0}, scratchH_[2] = {0, 0};
  SDL_Texture* probe_ = nullptr;           // for asking which blend modes work
  std::map<uint32_t, bool> blendSupport_;  // custom mode -> supported
  bool warnedClip_ = false, warnedOpen_ = false, warnedEnd_ = false;
  bool lostReleased_ = false;  // a reset dropped copies that were the only ones
  // Pixels let go since the allocator last handed freed memory back, and
  // how much of it makes that worth a walk of its heaps.
  static constexpr std::size_t kReturnFreedFrom = 2u << 20;
  std::size_t releasedSinceReturn_ = 0;
  int uploadsInPass_ = 0;  // uploads by the draw list being drawn
  Stats stats_;
  bool warnedBlend_ = false, warnedSelf_ = false, warnedFar_ = false;
  std::vector<SDL_Vertex> vertices_;
  std::vector<uint8_t> composeBoth_, composeDst_;  // drawComposed's read-backs
  std::vector<int> indices_;
};

}  // namespace engine
