// Single drawing passes through the engine's SDL backend on the software
// renderer, each beside the raw SDL calls that do the same: a full-screen
// opaque fill (what a screen's background layer costs), a render-texture
// pass, and quads with a blend function SDL cannot do itself.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/director/director.h"
#include "engine/effects/render_texture.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"

namespace {

using namespace engine;

struct Stage {
  Stage() {
    Director::reset();
    backend = SdlRenderBackend::createHeadless(800, 480);
    Director::instance().setBackend(backend.get());
    scene = Scene::create();
    Director::instance().runWithScene(scene);
    Director::instance().stepFrame(0);
  }
  ~Stage() {
    Director::reset();
    backend.reset();
    AutoreleasePool::current().drain();
  }
  void frame() {
    Director::instance().stepFrame(1.0f / 60);
    SDL_RenderFlush(backend->sdlRenderer());
  }
  std::unique_ptr<SdlRenderBackend> backend;
  Scene* scene = nullptr;
};

Texture* disc(int side) {
  std::vector<uint8_t> px(static_cast<std::size_t>(side * side) * 4);
  const int h = side / 2;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint8_t* p = &px[static_cast<std::size_t>(y * side + x) * 4];
      p[0] = 200;
      p[1] = static_cast<uint8_t>(x * 4);
      p[2] = static_cast<uint8_t>(y * 4);
      p[3] = (x - h) * (x - h) + (y - h) * (y - h) < h * h ? 255 : 0;
    }
  return Texture::createFromPixels(side, side, std::move(px));
}

// One frame whose only drawing is an opaque full-screen colour layer.
void BM_FullScreenFill(benchmark::State& state) {
  Stage stage;
  stage.scene->addChild(ColorLayer::create(Rgba(20, 30, 40, 255)));
  for (auto _ : state) stage.frame();
}
BENCHMARK(BM_FullScreenFill)->Unit(benchmark::kMicrosecond);

void BM_FullScreenFillRawSdl(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 20, 30, 40, 255);
    SDL_RenderFillRect(r, nullptr);
    SDL_RenderFlush(r);
  }
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_FullScreenFillRawSdl)->Unit(benchmark::kMicrosecond);

// A 256 x 256 render texture: each frame 20 sprites are drawn into it on
// top of what it holds, and it is shown on the screen.
void BM_RenderTexturePass(benchmark::State& state) {
  Stage stage;
  RenderTexture* rt = RenderTexture::create(256, 256);
  rt->setPosition(100, 100);
  stage.scene->addChild(rt);
  RefPtr<Texture> tex = disc(32);
  RefPtr<Node> brush = Node::create();
  for (int i = 0; i < 20; ++i) {
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(static_cast<float>(16 + (i * 37) % 224), static_cast<float>(16 + (i * 53) % 224));
    brush->addChild(s);
  }
  for (auto _ : state) {
    rt->begin();
    rt->visitNode(brush);
    rt->end();
    stage.frame();
  }
}
BENCHMARK(BM_RenderTexturePass)->Unit(benchmark::kMicrosecond);

void BM_RenderTexturePassRawSdl(benchmark::State& state) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 480, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  RefPtr<Texture> t = disc(32);
  SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 32, 32);
  SDL_UpdateTexture(tex, nullptr, t->pixels().data(), 32 * 4);
  SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 256, 256);
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_BLEND);
  for (auto _ : state) {
    SDL_SetRenderTarget(r, target);
    for (int i = 0; i < 20; ++i) {
      SDL_FRect dst{static_cast<float>((i * 37) % 224), static_cast<float>(256 - 32 - (i * 53) % 224), 32, 32};
      SDL_RenderCopyF(r, tex, nullptr, &dst);
    }
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_FRect shown{100, 480 - 100 - 256, 256, 256};
    SDL_RenderCopyF(r, target, nullptr, &shown);
    SDL_RenderFlush(r);
  }
  SDL_DestroyTexture(target);
  SDL_DestroyTexture(tex);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
}
BENCHMARK(BM_RenderTexturePassRawSdl)->Unit(benchmark::kMicrosecond);

// 50 sprites of 32 pixels with a multiplying blend (destination colour,
// zero), which the software renderer cannot do and the backend composes.
void BM_CustomBlendQuads(benchmark::State& state) {
  Stage stage;
  stage.scene->addChild(ColorLayer::create(Rgba(120, 160, 200, 255)));
  RefPtr<Texture> tex = disc(32);
  for (int i = 0; i < 50; ++i) {
    Sprite* s = Sprite::createWithTexture(tex);
    s->setPosition(static_cast<float>((i * 37) % 800), static_cast<float>((i * 53) % 480));
    s->setBlend({BlendFactor::DstColor, BlendFactor::Zero});
    stage.scene->addChild(s);
  }
  for (auto _ : state) stage.frame();
  state.counters["composed_per_frame"] =
      static_cast<double>(stage.backend->stats().composed) / static_cast<double>(state.iterations() + 1);
}
BENCHMARK(BM_CustomBlendQuads)->Unit(benchmark::kMicrosecond);

}  // namespace
