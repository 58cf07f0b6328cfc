#include "battle/GameMap.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/base/log.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"

namespace quvora {

namespace {

constexpr float kDefaultTile = quvora::kTileSize;

// A whole-number field: optional blanks around an optionally signed decimal
// integer that fits an int. Anything else (empty, trailing text, too large)
// is refused instead of read from its leading digits.
bool parseInt(const std::string& text, int& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(begin, &end, 10);
  if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (end != begin + text.size()) return false;
  value = static_cast<int>(v);
  return true;
}

// A finite decimal number taking the whole field (blanks around allowed).
bool parseNumber(const std::string& text, float& value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const float v = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE || !std::isfinite(v)) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (end != begin + text.size()) return false;
  value = v;
  return true;
}

// A field's text for a log line: at most 40 characters, control characters
// as '?', so a hostile value cannot split or flood the line.
std::string shown(const std::string* text) {
  if (!text) return "(none)";
  std::string out = text->substr(0, 40);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (text->size() > 40) out += "...";
  return out;
}

const std::string* field(const engine::TextDict& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

}  // namespace

GameMap* GameMap::gameMapWithTMXFile(const std::string& file) {
  GameMap* map = engine::createWithInit(new GameMap, file);
  if (!map) return nullptr;
  if (map->entryArray->empty()) engine::log("GameMap: %s has no entrance object", file.c_str());
  if (Game* g = Game::getInstance()) g->gameMap = map;
  return map;
}

bool GameMap::init(const std::string& file) {
  if (!load(file) || !extraInit()) return false;
  if (!targetEntry) {
    engine::log("GameMap: %s has no target object, the map is unusable", file.c_str());
    return false;
  }
  return true;
}

GameMap::GameMap() = default;

GameMap::~GameMap() {
  if (entryArray) entryArray->removeAll();
  entryArray.reset();
  targetEntry.reset();
  if (Game* g = Game::getInstance()) Game::unregister(g->gameMap, this);
}

bool GameMap::extraInit() {
  background = layer("background");
  meta = layer("meta");
  if (!background) engine::log("GameMap: %s has no layer \"background\"", file().c_str());
  if (meta) {
    meta->setVisible(false);
  } else {
    engine::log("GameMap: %s has no layer \"meta\"; every cell is free", file().c_str());
  }
  initArray();
  return initObjects();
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

bool GameMap::initObjects() {
  if (entryArray) entryArray->removeAll();
  entryArray = engine::RefPtr<RetainedArray<Entry>>::adopt(new RetainedArray<Entry>);
  targetEntry.reset();

  const engine::ObjectGroup* group = objectGroup("objects");
  if (!group) {
    engine::log("GameMap: %s has no object group \"objects\"", file().c_str());
    return true;
  }
  // Objects without a "type", or of another type, are not ours; a field of
  // ours that is no number, or a position off the grid, makes the map
  // unreadable rather than guessed at.
  std::size_t index = 0;
  for (const engine::TextDict& object : group->objects) {
    ++index;
    const std::string* typeText = field(object, "type");
    if (!typeText) continue;
    int type = 0;
    if (!parseInt(*typeText, type)) {
      engine::log("GameMap: %s is unreadable: object %zu has type \"%s\", not a whole number", file().c_str(), index,
                  shown(typeText).c_str());
      return false;
    }
    if (type != 1 && type != 2) continue;
    const std::string* xText = field(object, "x");
    const std::string* yText = field(object, "y");
    float x = 0, y = 0;
    if (!xText || !yText || !parseNumber(*xText, x) || !parseNumber(*yText, y)) {
      engine::log("GameMap: %s is unreadable: object %zu (type %d) has x \"%s\", y \"%s\", not numbers", file().c_str(),
                  index, type, shown(xText).c_str(), shown(yText).c_str());
      return false;
    }
    // Checked before truncation, so that a point just left of or below the
    // map is not pulled onto an edge cell; negated so that a NaN (from a
    // degenerate map size) is refused too.
    const float column = x / tileW(), row = (rows() * tileH() - y) / tileH();
    if (!(column >= 0 && column < kMapColumns && row >= 0 && row < kMapRows)) {
      engine::log("GameMap: %s is unreadable: object %zu (type %d) at (%g, %g) lies outside the %ux%u grid",
                  file().c_str(), index, type, static_cast<double>(x), static_cast<double>(y), kMapColumns, kMapRows);
      return false;
    }
    auto entry = engine::RefPtr<Entry>::adopt(new Entry);
    entry->tile = tileCoordForPosition(engine::Vec2(x, y));
    entry->position = engine::Vec2(x + kMapOffsetX, y);
    if (type == 1) {
      entryArray->append(entry);
    } else {
      targetEntry = entry;
    }
  }
  return true;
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

}  // namespace quvora
