// N sprites drawn by the software renderer: once through the engine (scene
// graph, draw list, SDL backend) and once as the same quads through raw
// SDL_Renderer calls. The cases: plain, rotated and scaled, tinted, or a
// mix of the three; one texture or eight; 16 or 64 pixels. Before timing,
// both sides draw one frame and must show the same pixels (rotated edges,
// where the two sample differently, may differ a little).
// BM_EngineOverRaw reports the ratio engine/raw and the heap allocations
// the engine makes per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

// The benchmark counts allocations by replacing the global operators; GCC
// takes the malloc/free pair inside them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

enum Kind { kPlain, kRotated, kTinted, kMixed };

Texture* spriteTexture(int side, int variant) {
  std::vector<uint8_t> px(static_cast<std::size_t>(side * side) * 4);
  const int h = side / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &px[static_cast<std::size_t>(y * side + x) * 4];
      p[0] = static_cast<uint8_t>(x * 256 / side);
      p[1] = static_cast<uint8_t>(y * 256 / side);
      p[2] = static_cast<uint8_t>(128 + variant * 16);
      p[3] = (x - h) * (x - h) + (y - h) * (y - h) < h * h ? 255 : 0;
    }
  return Texture::createFromPixels(side, side, std::move(px), "bench" + std::to_string(variant));
}

struct SpriteSpec {
  float x, y, rotation, scale;
  Rgb color;
  int texture;
};

std::vector<SpriteSpec> specs(int n, Kind kind, int textures) {
  std::vector<SpriteSpec> out;
  for (int i = 0; i < n; ++i) {
    SpriteSpec s{
        static_cast<float>((i * 37) % 800), static_cast<float>((i * 53) % 480), 0, 1, Rgb::white(), i % textures};
    const int k = kind == kMixed ? i % 3 : kind;
    if (k == kRotated) {
      s.rotation = static_cast<float>(1 + (i * 7) % 359);
      s.scale = 0.5f + static_cast<float>(i % 5) * 0.25f;
    } else if (k == kTinted) {
      s.color = {160, 160, 160};
    }
    out.push_back(s);
  }
  return out;
}

struct Params {
  int count, side, textures;
  Kind kind;
};

Params params(const benchmark::State& state) {
  return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
          static_cast<Kind>(state.range(3))};
}

// The engine side: a director running a scene of N sprites.
class EngineScene {
 public:
  explicit EngineScene(const Params& p) {
    Director::reset();
    backend_ = SdlRenderBackend::createHeadless(800, 480);
    Director::instance().setBackend(backend_.get());
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(20, 30, 40, 255)));
    for (int t = 0; t < p.textures; ++t) textures_.emplace_back(spriteTexture(p.side, t));
    for (const SpriteSpec& s : specs(p.count, p.kind, p.textures)) {
      Sprite* sp = Sprite::createWithTexture(textures_[static_cast<std::size_t>(s.texture)]);
      sp->setPosition(s.x, s.y);
      sp->setRotation(s.rotation);
      sp->setScale(s.scale);
      sp->setColor(s.color);
      scene->addChild(sp);
    }
    Director::instance().runWithScene(scene);
    Director::instance().stepFrame(0);
  }
  ~EngineScene() {
    Director::reset();
    textures_.clear();
    backend_.reset();
    AutoreleasePool::current().drain();
  }
  void frame() {
    Director::instance().stepFrame(1.0f / 60);
    SDL_RenderFlush(backend_->sdlRenderer());
  }
  std::vector<uint8_t> pixels() const { return backend_->readPixels(nullptr, nullptr); }
  // The same frame without the backend: scheduler, visit and draw list only.
  void visitOnly() {
    Director::instance().setBackend(nullptr);
    Director::instance().stepFrame(1.0f / 60);
    Director::instance().setBackend(backend_.get());
  }

 private:
  std::unique_ptr<SdlRenderBackend> backend_;
  std::vector<RefPtr<Texture>> textures_;
};

// The raw side: the same quads, computed once, drawn with SDL calls.
class RawScene {
 public:
  explicit RawScene(const Params& p) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    for (int t = 0; t < p.textures; ++t) {
      RefPtr<Texture> tex = spriteTexture(p.side, t);
      SDL_Texture* st = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, p.side, p.side);
      SDL_UpdateTexture(st, nullptr, tex->pixels().data(), p.side * 4);
      SDL_SetTextureBlendMode(st, SDL_BLENDMODE_BLEND);
      textures_.push_back(st);
    }
    for (const SpriteSpec& s : specs(p.count, p.kind, p.textures)) {
      Quad q;
      q.texture = textures_[static_cast<std::size_t>(s.texture)];
      q.color = s.color;
      q.rotated = s.rotation != 0;
      const float half = static_cast<float>(p.side) / 2 * s.scale;
      q.dst = {s.x - half, 480 - s.y - half, 2 * half, 2 * half};
      const float r = s.rotation * 3.14159265f / 180, c = std::cos(r), sn = std::sin(r);
      const float lx[4] = {-half, half, half, -half}, ly[4] = {-half, -half, half, half};
      const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k)
        q.v[k] = SDL_Vertex{{s.x + lx[k] * c - ly[k] * sn, 480 - s.y + lx[k] * sn + ly[k] * c},
                            {s.color.r, s.color.g, s.color.b, 255},
                            {u[k], v[k]}};
      quads_.push_back(q);
    }
  }
  ~RawScene() {
    for (SDL_Texture* t : textures_) SDL_DestroyTexture(t);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  void frame() {
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 20, 30, 40, 255);
    SDL_RenderFillRect(renderer_, nullptr);  // the background layer, opaque
    for (const Quad& q : quads_) {
      if (q.rotated) {
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_RenderGeometry(renderer_, q.texture, q.v, 4, idx, 6);
      } else {
        SDL_SetTextureColorMod(q.texture, q.color.r, q.color.g, q.color.b);
        SDL_RenderCopyF(renderer_, q.texture, nullptr, &q.dst);
      }
    }
    SDL_RenderFlush(renderer_);
  }
  std::vector<uint8_t> pixels() const {
    std::vector<uint8_t> px(800u * 480u * 4u);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), 800 * 4);
    return px;
  }

 private:
  struct Quad {
    SDL_Texture* texture;
    SDL_FRect dst;
    SDL_Vertex v[4];
    Rgb color;
    bool rotated;
  };
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  std::vector<SDL_Texture*> textures_;
  std::vector<Quad> quads_;
};

// Share of pixels that differ by more than a rounding step in any channel.
double differingShare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1;
  std::size_t differ = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    for (std::size_t k = 0; k < 3; ++k) {
      if (std::abs(int(a[i + k]) - int(b[i + k])) > 2) {
        ++differ;
        break;
      }
    }
  }
  return static_cast<double>(differ) / static_cast<double>(a.size() / 4);
}

// Both draw the same picture: exactly for axis-aligned sprites, nearly so
// for rotated ones (the rasterisers round rotated edges differently).
bool samePicture(benchmark::State& state, EngineScene& e, RawScene& r, Kind kind) {
  e.frame();
  r.frame();
  const double share = differingShare(e.pixels(), r.pixels());
  const double allowed = kind == kRotated || kind == kMixed ? 0.05 : 0.0;
  state.counters["differing_px"] = share;
  if (share > allowed) {
    state.SkipWithError("the engine and raw SDL draw different pictures");
    return false;
  }
  return true;
}

void BM_Engine(benchmark::State& state) {
  EngineScene scene(params(state));
  uint64_t allocs = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    scene.frame();
    allocs += g_allocations.load(std::memory_order_relaxed) - before;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// The engine's frame up to the draw list, so that its share of BM_Engine
// splits into the scene graph and the backend.
void BM_EngineVisitOnly(benchmark::State& state) {
  EngineScene scene(params(state));
  for (auto _ : state) scene.visitOnly();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawSdl(benchmark::State& state) {
  RawScene scene(params(state));
  for (auto _ : state) scene.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both frames in turn, each timed; the counters hold the mean frame times,
// their ratio and the engine's allocations per frame.
template <class EngineFrame, class RawFrame>
void timeInTurn(benchmark::State& state, EngineFrame&& engineFrame, RawFrame&& rawFrame) {
  using Clock = std::chrono::steady_clock;
  double engineTotal = 0, rawTotal = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    const uint64_t before = g_allocations.load(std::memory_order_relaxed);
    auto t0 = Clock::now();
    engineFrame();
    auto t1 = Clock::now();
    allocs += g_allocations.load(std::memory_order_relaxed) - before;
    rawFrame();
    auto t2 = Clock::now();
    engineTotal += std::chrono::duration<double>(t1 - t0).count();
    rawTotal += std::chrono::duration<double>(t2 - t1).count();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineTotal / frames * 1e3;
  state.counters["raw_ms"] = rawTotal / frames * 1e3;
  state.counters["ratio"] = rawTotal > 0 ? engineTotal / rawTotal : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / frames;
}

void BM_EngineOverRaw(benchmark::State& state) {
  const Params p = params(state);
  EngineScene engineScene(p);
  RawScene rawScene(p);
  if (!samePicture(state, engineScene, rawScene, p.kind)) return;
  timeInTurn(
      state, [&] { engineScene.frame(); }, [&] { rawScene.frame(); });
}

// The lesson spotlight: one 100 × 100 picture at scale `range(0)` / 10
// (30 as it appears, then smaller as it shrinks), most of it off the
// screen. Raw SDL gets the whole rectangle, as the engine did before it cut
// copies to the screen.
void BM_SpotlightOverRaw(benchmark::State& state) {
  const float scale = static_cast<float>(state.range(0)) / 10;
  const Vec2 at(330, 210);
  Director::reset();
  std::unique_ptr<SdlRenderBackend> backend = SdlRenderBackend::createHeadless(800, 480);
  Director::instance().setBackend(backend.get());
  RefPtr<Texture> picture = spriteTexture(100, 0);
  Scene* scene = Scene::create();
  scene->addChild(ColorLayer::create(Rgba(20, 30, 40, 255)));
  Sprite* spot = Sprite::createWithTexture(picture.get());
  spot->setPosition(at);
  spot->setScale(scale);
  scene->addChild(spot);
  Director::instance().runWithScene(scene);
  Director::instance().stepFrame(0);

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* raw = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* rawTex = SDL_CreateTexture(raw, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 100, 100);
  SDL_UpdateTexture(rawTex, nullptr, picture->pixels().data(), 100 * 4);
  SDL_SetTextureBlendMode(rawTex, SDL_BLENDMODE_BLEND);
  const float half = 50 * scale;
  const SDL_FRect dst{at.x - half, 480 - at.y - half, 2 * half, 2 * half};
  auto rawFrame = [&] {
    SDL_SetRenderDrawColor(raw, 0, 0, 0, 255);
    SDL_RenderClear(raw);
    SDL_SetRenderDrawBlendMode(raw, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(raw, 20, 30, 40, 255);
    SDL_RenderFillRect(raw, nullptr);
    SDL_RenderCopyF(raw, rawTex, nullptr, &dst);
    SDL_RenderFlush(raw);
  };
  auto engineFrame = [&] {
    Director::instance().stepFrame(1.0f / 60);
    SDL_RenderFlush(backend->sdlRenderer());
  };
  engineFrame();
  rawFrame();
  std::vector<uint8_t> rawPx(800u * 480u * 4u);
  SDL_RenderReadPixels(raw, nullptr, SDL_PIXELFORMAT_RGBA32, rawPx.data(), 800 * 4);
  const double share = differingShare(backend->readPixels(nullptr, nullptr), rawPx);
  state.counters["differing_px"] = share;
  if (share > 0.001) state.SkipWithError("the engine and raw SDL draw different pictures");

  timeInTurn(state, engineFrame, rawFrame);
  SDL_DestroyTexture(rawTex);
  SDL_DestroyRenderer(raw);
  SDL_FreeSurface(surface);
  Director::reset();
  backend.reset();
  AutoreleasePool::current().drain();
}

// count, side, textures, kind
void cases(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n", "px", "tex", "kind"});
  for (int side : {16, 64})
    for (int textures : {1, 8})
      for (int kind : {kPlain, kRotated, kTinted, kMixed}) b->Args({2000, side, textures, kind});
}

BENCHMARK(BM_Engine)->Args({2000, 16, 1, kPlain})->Args({2000, 64, 1, kMixed})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineVisitOnly)->Args({2000, 16, 1, kPlain})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawSdl)->Args({2000, 16, 1, kPlain})->Args({2000, 64, 1, kMixed})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOverRaw)->Apply(cases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotlightOverRaw)->ArgName("scale_x10")->Arg(300)->Arg(173)->Unit(benchmark::kMillisecond);

}  // namespace
