// Fuzzes the TMX reader with arbitrary text, and a map the reader accepts is
// loaded as the game loads it (its tileset image "s.png" exists) and drawn
// for a frame on a headless stage.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/formats/formats.h"
#include "engine/testing/headless_fixture.h"
#include "engine/tilemap/tiled_map.h"
#include "engine/tilemap/tmx_reader.h"

namespace {

engine::testing::HeadlessFixture& fixture() {
  static auto* fx = [] {
    auto* f = new engine::testing::HeadlessFixture();
    f->runScene();
    engine::formats::writePng(f->resourceRoot() + "map/s.png",
                              engine::formats::Image(120, 60, engine::Rgba(0, 128, 0, 255)));
    return f;
  }();
  return *fx;
}

// Maps larger than this are loaded but not drawn (a frame of millions of
// tiles says nothing new and only slows the run).
constexpr std::size_t kMaxDrawnTiles = 1 << 14;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::formats::TmxMap map;
  std::string error;
  if (!engine::parseTmx(text, map, &error)) {
    if (error.empty()) __builtin_trap();  // a failure always says why
    return 0;
  }
  // What the reader promises: every layer holds exactly its tiles, no flip bits.
  std::size_t tiles = 0;
  for (const auto& layer : map.layers) {
    if (layer.gids.size() != static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height))
      __builtin_trap();
    for (uint32_t g : layer.gids)
      if (g & engine::formats::kTmxFlipMask) __builtin_trap();
    tiles += layer.gids.size();
  }

  engine::testing::HeadlessFixture& fx = fixture();
  fx.log().clear();
  engine::formats::writeFile(fx.resourceRoot() + "map/f.tmx", text);
  engine::TiledMap* tiled = engine::TiledMap::create("map/f.tmx");
  if (tiled) {
    if (tiled->layers().size() != map.layers.size()) __builtin_trap();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (engine::TileLayer* layer : tiled->layers()) {
      const engine::Size s = layer->layerSize();
      for (engine::Vec2 at : {engine::Vec2(0, 0), engine::Vec2(s.width - 1, s.height - 1), engine::Vec2(s.width, 0),
                              engine::Vec2(-1, nan), engine::Vec2(1e30f, -1e30f)})
        if (layer->tileIdAt(at) & engine::formats::kTmxFlipMask) __builtin_trap();
    }
    if (tiles <= kMaxDrawnTiles) fx.scene()->addChild(tiled, 0, 79);
  }
  fx.step(1);  // also lets the autoreleased map go
  fx.scene()->removeChildWithTag(79, true);
  fx.step(1);
  engine::TextureCache::reset();
  return 0;
}
