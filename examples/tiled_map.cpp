// A tiled map: the first level's TMX map from the generated resource tree,
// its size and layers logged, and a marker on the centre of one tile, found
// with the map's own tile size.
//   ./build/examples/example_tiled_map --resources build/res [--headless --frames 30 --screenshot shot.png]
#include "engine/tilemap/tiled_map.h"

#include <string>

#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "examples/example_host.h"

using namespace engine;

int main(int argc, char** argv) {
  return examples::run(argc, argv, [] {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(0, 0, 0, 255)));
    // Paths are relative to the resource tree (--resources). A map that
    // cannot be read gives null and a log line saying why.
    TiledMap* map = TiledMap::create("map/map1.tmx");
    if (!map) return scene;
    scene->addChild(map);
    const Size cells = map->mapSize(), tile = map->tileSize();
    log("example: %gx%g tiles of %gx%g px, %zu layers", cells.width, cells.height, tile.width, tile.height,
        map->layers().size());
    for (const TileLayer* layer : map->layers()) log("example: layer \"%s\"", layer->layerName().c_str());

    // Tile (column 3, row 2), rows counted from the top as in the file.
    Sprite* marker = Sprite::createWithTexture(examples::square(20, {255, 60, 60, 255}, "ex/marker"));
    marker->setPosition(map->getPositionX() + (3 + 0.5f) * tile.width,
                        map->getPositionY() + (cells.height - 2 - 0.5f) * tile.height);
    scene->addChild(marker, 1);
    return scene;
  });
}
