// N 64 × 64 sprites (a third plain, a third rotated and scaled, a third
// tinted) drawn by the software renderer: once through the engine (scene
// graph, draw list, SDL backend) and once as the same quads through raw
// SDL_Renderer calls. BM_EngineOverRaw reports the ratio engine/raw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"

namespace {

using namespace engine;

Texture* spriteTexture() {
  std::vector<uint8_t> px(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &px[static_cast<std::size_t>(y * 64 + x) * 4];
      p[0] = static_cast<uint8_t>(x * 4);
      p[1] = static_cast<uint8_t>(y * 4);
      p[2] = 128;
      p[3] = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 32 * 32 ? 255 : 0;
    }
  return Texture::createFromPixels(64, 64, std::move(px), "bench");
}

struct SpriteSpec {
  float x, y, rotation, scale;
  Rgb color;
};

std::vector<SpriteSpec> specs(int n) {
  std::vector<SpriteSpec> out;
  for (int i = 0; i < n; ++i) {
    SpriteSpec s{static_cast<float>((i * 37) % 800), static_cast<float>((i * 53) % 480), 0, 1, Rgb::white()};
    if (i % 3 == 1) {
      s.rotation = static_cast<float>((i * 7) % 360);
      s.scale = 0.5f + static_cast<float>(i % 5) * 0.25f;
    } else if (i % 3 == 2) {
      s.color = {160, 160, 160};
    }
    out.push_back(s);
  }
  return out;
}

// The engine side: a director running a scene of N sprites.
class EngineScene {
 public:
  explicit EngineScene(int n) {
    Director::reset();
    backend_ = SdlRenderBackend::createHeadless(800, 480);
    Director::instance().setBackend(backend_.get());
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(20, 30, 40, 255)));
    texture_ = spriteTexture();
    for (const SpriteSpec& s : specs(n)) {
      Sprite* sp = Sprite::createWithTexture(texture_);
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
    texture_.reset();
    backend_.reset();
    AutoreleasePool::current().drain();
  }
  void frame() {
    Director::instance().stepFrame(1.0f / 60);
    SDL_RenderFlush(backend_->sdlRenderer());
  }

 private:
  std::unique_ptr<SdlRenderBackend> backend_;
  RefPtr<Texture> texture_;
};

// The raw side: the same quads, computed once, drawn with SDL calls.
class RawScene {
 public:
  explicit RawScene(int n) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    RefPtr<Texture> t = spriteTexture();
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(texture_, nullptr, t->pixels().data(), 64 * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    for (const SpriteSpec& s : specs(n)) {
      Quad q;
      q.color = s.color;
      q.rotated = s.rotation != 0;
      const float half = 32 * s.scale;
      q.dst = {s.x - half, 480 - s.y - half, 2 * half, 2 * half};
      const float r = s.rotation * 3.14159265f / 180, c = std::cos(r), sn = std::sin(r);
      const float lx[4] = {-half, half, half, -half}, ly[4] = {-half, -half, half, half};
      const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
      for (int k = 0; k < 4; ++k)
        q.v[k] = SDL_Vertex{{s.x + lx[k] * c - ly[k] * sn, 480 - s.y + lx[k] * sn + ly[k] * c},
                            {255, 255, 255, 255}, {u[k], v[k]}};
      quads_.push_back(q);
    }
  }
  ~RawScene() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  void frame() {
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 20, 30, 40, 255);
    SDL_RenderFillRect(renderer_, nullptr);  // the background layer
    for (const Quad& q : quads_) {
      if (q.rotated) {
        SDL_SetTextureColorMod(texture_, 255, 255, 255);
        SDL_RenderGeometry(renderer_, texture_, q.v, 4, idx, 6);
      } else {
        SDL_SetTextureColorMod(texture_, q.color.r, q.color.g, q.color.b);
        SDL_RenderCopyF(renderer_, texture_, nullptr, &q.dst);
      }
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  struct Quad {
    SDL_FRect dst;
    SDL_Vertex v[4];
    Rgb color;
    bool rotated;
  };
  SDL_Surface* surface_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  std::vector<Quad> quads_;
};

void BM_Engine(benchmark::State& state) {
  EngineScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawSdl(benchmark::State& state) {
  RawScene scene(static_cast<int>(state.range(0)));
  for (auto _ : state) scene.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Both in turn, each frame timed; the counters hold the mean frame times
// and their ratio.
void BM_EngineOverRaw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  EngineScene engineScene(n);
  RawScene rawScene(n);
  using Clock = std::chrono::steady_clock;
  double engineTotal = 0, rawTotal = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    engineScene.frame();
    auto t1 = Clock::now();
    rawScene.frame();
    auto t2 = Clock::now();
    engineTotal += std::chrono::duration<double>(t1 - t0).count();
    rawTotal += std::chrono::duration<double>(t2 - t1).count();
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["engine_ms"] = engineTotal / frames * 1e3;
  state.counters["raw_ms"] = rawTotal / frames * 1e3;
  state.counters["ratio"] = rawTotal > 0 ? engineTotal / rawTotal : 0;
}

BENCHMARK(BM_Engine)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSdl)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineOverRaw)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
