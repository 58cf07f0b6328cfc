#include "battle/GameMap.h"

#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "framework/Game.h"

namespace {

constexpr float kDefaultTile = 60.0f;
constexpr float kMapOffsetX = 100.0f;

// "type" read as an integer from its leading digits; false when absent.
bool readType(const engine::TextDict& object, int& type) {
  auto it = object.find("type");
  if (it == object.end()) return false;
  type = std::atoi(it->second.c_str());
  return true;
}

bool readNumber(const engine::TextDict& object, const char* key, float& value) {
  auto it = object.find(key);
  value = it == object.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
  return std::isfinite(value);
}

}  // namespace

GameMap* GameMap::gameMapWithTMXFile(const std::string& file) {
  auto* map = new GameMap;
  if (!map->load(file)) {
    map->release();
    return nullptr;
  }
  map->extraInit();
  if (!map->targetEntry) {
    engine::log("GameMap: %s has no target object, the map is unusable", file.c_str());
    map->release();
    return nullptr;
  }
  if (map->entryArray->empty()) engine::log("GameMap: %s has no entrance object", file.c_str());
  if (Game* g = Game::getInstance()) g->gameMap = map;
  map->autorelease();
  return map;
}

GameMap::GameMap() = default;

GameMap::~GameMap() {
  if (entryArray) {
    entryArray->removeAll();
    entryArray->release();
  }
  if (targetEntry) targetEntry->release();
  if (Game* g = Game::getInstance()) Game::unregister(g->gameMap, this);
}

void GameMap::extraInit() {
  background = layer("background");
  meta = layer("meta");
  if (!background) engine::log("GameMap: %s has no layer \"background\"", file().c_str());
  if (meta) {
    meta->setVisible(false);
  } else {
    engine::log("GameMap: %s has no layer \"meta\"; every cell is free", file().c_str());
  }
  initArray();
  initObjects();
}

void GameMap::initArray() {
  for (unsigned x = 0; x < kMapColumns; ++x) {
    for (unsigned y = 0; y < kMapRows; ++y) {
      engine::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
      const uint8_t c = checkCollision(tile) ? 1 : 0;
      const unsigned i = gridIndex(x, y);
      blockedGrid[i] = c;
      occupiedGrid[i] = c;
      noPlaceGrid[i] = 0;
      propGrid[i] = 0;
    }
  }
}

void GameMap::initObjects() {
  if (entryArray) {
    entryArray->removeAll();
    entryArray->release();
  }
  entryArray = new RetainedArray<Entry>;  // our reference
  if (targetEntry) {
    targetEntry->release();
    targetEntry = nullptr;
  }

  const engine::ObjectGroup* group = objectGroup("objects");
  if (!group) {
    engine::log("GameMap: %s has no object group \"objects\"", file().c_str());
    return;
  }
  for (const engine::TextDict& object : group->objects) {
    int type = 0;
    if (!readType(object, type) || (type != 1 && type != 2)) continue;
    float x = 0, y = 0;
    if (!readNumber(object, "x", x) || !readNumber(object, "y", y)) {
      engine::log("GameMap: %s has an object of type %d without a usable position", file().c_str(), type);
      continue;
    }
    auto* entry = new Entry;
    entry->tile = tileCoordForPosition(engine::Vec2(x, y));
    entry->position = engine::Vec2(x + kMapOffsetX, y);
    if (type == 1) {
      entryArray->append(entry);
      entry->release();  // the array holds it
    } else {
      if (targetEntry) targetEntry->release();
      targetEntry = entry;
    }
  }
}

bool GameMap::checkCollision(const engine::Vec2& tile) {
  if (!meta) return false;
  const uint32_t gid = meta->tileIdAt(tile);
  if (gid == 0) return false;
  const engine::TextDict* props = tileProperties(gid);
  if (!props) return false;
  auto it = props->find("Collide");
  return it != props->end() && it->second == "true";
}

uint8_t GameMap::isBlockedPoint(unsigned x, unsigned y) const {
  return isGridCell(x, y) ? blockedGrid[gridIndex(x, y)] : 1;
}

float GameMap::tileW() const {
  const float w = tileSize().width;
  return w > 0 ? w : kDefaultTile;
}

float GameMap::tileH() const {
  const float h = tileSize().height;
  return h > 0 ? h : kDefaultTile;
}

float GameMap::rows() const {
  const float r = mapSize().height;
  return r > 0 ? r : static_cast<float>(kMapRows);
}

engine::Vec2 GameMap::tileCoordForPosition(engine::Vec2 p) const {
  return engine::Vec2(std::trunc(p.x / tileW()), std::trunc((rows() * tileH() - p.y) / tileH()));
}

engine::Vec2 GameMap::positionForTileCoord(engine::Vec2 tile) const {
  return engine::Vec2(tile.x * tileW(), (rows() - tile.y - 1) * tileH());
}

void GameMap::enableAnitiAliasForEachLayer() { setAntiAlias(true); }

void GameMap::BGPostion(engine::Vec2 tile) {
  engine::log("%d", background ? static_cast<int>(background->tileIdAt(tile)) : 0);
  const engine::Vec2 p = positionForTileCoord(tile);
  engine::log("%f, %f", p.x, p.y);
}
