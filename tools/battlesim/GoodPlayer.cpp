#include "tools/battlesim/GoodPlayer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "battle/AStar.h"
#include "battle/Enemy.h"
#include "battle/GameLogic.h"
#include "battle/GameMap.h"
#include "battle/MapGrid.h"
#include "battle/Prop.h"
#include "engine/menu/menu.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/headless_fixture.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "tools/battlesim/AutoPlayer.h"

using quvora::AStar;
using quvora::Enemy;
using quvora::Entry;
using quvora::game;
using quvora::GameLogic;
using quvora::GameMap;
using quvora::Global;
using quvora::gridCell;
using quvora::isGridCell;
using quvora::kMapColumns;
using quvora::kMapRows;
using quvora::Prop;
using quvora::setGridCell;
using quvora::Weapon;
using quvora::weaponDamageTable;

namespace battlesim {
namespace {

// The prop bar's kinds (bar items carry the kind as their tag).
using quvora::kHail;
using quvora::kLightning;
using quvora::kRagePotion;
using quvora::kRainOfFire;
// A swing lasts four cells of 0.06 s; the hit's stun holds the monster
// 0.2 s more before it can be marked again.
constexpr float kSecondsPerHit = 0.45f;
using quvora::kMapOffsetX;
constexpr int kBuildPause = 20;  // frames between two roadblocks
constexpr int kCastPause = 90;   // frames between two spells

bool alive(const Enemy* e) { return e && !e->isDead && e->body && e->body->isVisible(); }

int stepsLeft(const Enemy& e) { return std::max(0, e.pathTileCount() - 1 - e.pathIndex); }

engine::Menu* bar(GameLogic& logic) {
  return dynamic_cast<engine::Menu*>(logic.childWithTag(GameLogic::kTagPropBarMenu));
}

bool inMap(engine::Vec2 p) { return quvora::onMap(p.x, p.y); }

// The box a tap marks a monster by (its body grown by half a tile).
engine::Rect tapBox(const Enemy& e) {
  const engine::Rect r = e.body->boundingBox();
  const float by = static_cast<float>(Global::instance()->tileSize) / 2;
  return engine::Rect(r.origin.x - by, r.origin.y - by, r.size.width + 2 * by, r.size.height + 2 * by);
}

// A point that marks `target`: a tap marks the first live monster of the list
// whose box holds the point, so a stunned one standing over the target
// would take the swing (and lose it when its stun ends). Failing that, a
// point of its box that marks another monster that is not stunned; nothing
// when every point is taken by a stunned one.
std::optional<engine::Vec2> aimAt(GameLogic& logic, const Enemy& target) {
  const engine::Vec2 c = centreOf(target.body);
  const engine::Rect box = tapBox(target);
  std::optional<engine::Vec2> another;  // marks another monster that is not stunned
  for (const float dy : {0.f, 25.f, -25.f, 50.f, -50.f}) {
    for (const float dx : {0.f, 25.f, -25.f, 50.f, -50.f}) {
      const engine::Vec2 p(c.x + dx, c.y + dy);
      if (!inMap(p) || !box.containsPoint(p)) continue;
      const Enemy* first = nullptr;
      for (const Enemy* e : *logic.enemyArray)
        if (!e->isDead && e->body && tapBox(*e).containsPoint(p)) {
          first = e;
          break;
        }
      if (first == &target) return p;
      if (first && !first->isStunned && !another) another = p;
    }
  }
  return another;
}

// The sum of the entrances' path lengths to the garden, or -1 when one has
// no way.
int mazeLength(GameMap* map) {
  const auto ways = waysToGarden(map);
  if (ways.empty()) return -1;
  int total = 0;
  for (const auto& way : ways) total += static_cast<int>(way.size());
  return total;
}

bool isEndTile(GameLogic& logic, GameMap* map, int x, int y) {
  auto at = [x, y](const Entry* e) { return static_cast<int>(e->tile.x) == x && static_cast<int>(e->tile.y) == y; };
  if (map->targetEntry && at(map->targetEntry)) return true;
  if (logic.entryArray)
    for (Entry* e : *logic.entryArray)
      if (at(e)) return true;
  return false;
}

}  // namespace

std::vector<std::vector<engine::Vec2>> waysToGarden(GameMap* map) {
  std::vector<std::vector<engine::Vec2>> ways;
  if (!map || !map->getEntryArray() || !map->targetEntry) return ways;
  for (Entry* entry : *map->getEntryArray()) {
    std::vector<engine::Vec2> path = AStar::pathOnMap(map, entry->tile, map->targetEntry->tile);
    if (path.empty()) return {};
    ways.push_back(std::move(path));
  }
  return ways;
}

float GoodPlayer::secondsLeft(const Enemy& e) {
  const float tile = static_cast<float>(Global::instance()->tileSize);
  const float speed = std::max(1, e.speed);
  // A walker's way back is about as long as its way in.
  const int steps = e.returning ? stepsLeft(e) : stepsLeft(e) + std::max(0, e.pathTileCount() - 1);
  return static_cast<float>(steps) * tile / speed;
}

int GoodPlayer::hitsToKill(const Enemy& e, const GameLogic& logic) {
  const int id = Weapon::validId(game && game->weapon ? game->weapon->weaponId : 0);
  int damage = logic.rageHit(id, logic.rageGauge).damage;
  // Under the gauge's first mark a hit does nothing yet; count the plain hit
  // it will be once the gauge has grown.
  if (damage <= 0) damage = std::max(1, weaponDamageTable[id] / 2);
  return static_cast<int>(std::ceil(std::max(0.0f, e.hitPoints) / static_cast<float>(damage)));
}

bool GoodPlayer::holds(GameLogic& logic, const Enemy* e) const {
  if (!e || !logic.enemyArray) return false;
  for (const Enemy* now : *logic.enemyArray)
    if (now == e) return true;
  return false;
}

bool GoodPlayer::strike(GameLogic& logic) {
  if (!logic.enemyArray || !game || !game->weapon || game->weapon->isSwinging) return false;
  if (logic.selectedProp != -1) return false;
  std::vector<Enemy*> ready;
  for (Enemy* e : *logic.enemyArray)
    if (alive(e) && !e->isStunned && aimAt(logic, *e)) ready.push_back(e);
  if (ready.empty()) return false;
  auto inTime = [&](const Enemy* e) {
    return static_cast<float>(hitsToKill(*e, logic)) * kSecondsPerHit <= secondsLeft(*e);
  };
  // Urgency, less what the held weapon gains on the monster: the bleeding of
  // weapon 7 pays on one not bleeding yet, the area of 8..10 on one with
  // others around it.
  const int id = Weapon::validId(game->weapon->weaponId);
  auto gain = [&](const Enemy* e) {
    if (id == 7) return e->weapon7Effect ? 0.0f : 2.0f;
    if (id < 8) return 0.0f;
    const engine::Rect box = e->body->boundingBox();
    const engine::Rect area(box.origin.x - 100, box.origin.y - 100, box.size.width + 200, box.size.height + 200);
    float around = 0;
    for (const Enemy* o : *logic.enemyArray)
      if (o != e && alive(o) && o->body->boundingBox().intersectsRect(area)) around += 1;
    return std::min(around, id == 10 ? 4.0f : 2.0f);
  };
  auto key = [&](const Enemy* e) { return secondsLeft(*e) - gain(e); };
  std::sort(ready.begin(), ready.end(), [&](const Enemy* a, const Enemy* b) { return key(a) < key(b); });

  const Enemy* pick = nullptr;
  if (holds(logic, target_) && alive(target_)) {
    // Kept while it can still be killed in time; while it is stunned the
    // swing goes to another one, and the target stays.
    const auto* kept = const_cast<Enemy*>(target_);
    if (!inTime(kept))
      target_ = nullptr;
    else if (std::find(ready.begin(), ready.end(), kept) != ready.end())
      pick = kept;
  } else {
    target_ = nullptr;
  }
  if (!pick) {
    const auto killable = std::find_if(ready.begin(), ready.end(), inTime);
    pick = killable != ready.end() ? *killable : ready.front();
    if (!target_) target_ = pick;
  }
  fx_.tap(*aimAt(logic, *pick));
  return true;
}

bool GoodPlayer::build(GameLogic& logic) {
  GameMap* map = game ? game->gameMap : nullptr;
  if (!map || frame_ < nextBuild_ || game->propCount[Prop::kRoadblock] <= 0 || logic.isStopped) return false;
  if (logic.childWithTag(GameLogic::kTagGuideBubble)) return false;  // a lesson asks for its own taps
  nextBuild_ = frame_ + kBuildPause;
  const int before = mazeLength(map);
  if (before < 0) return false;
  int best = before, bestX = -1, bestY = -1;
  for (int x = 0; x < static_cast<int>(kMapColumns); ++x) {
    for (int y = 0; y < static_cast<int>(kMapRows); ++y) {
      if (gridCell(map->blockedGrid, x, y) || gridCell(map->propGrid, x, y) || gridCell(map->occupiedGrid, x, y) ||
          gridCell(map->noPlaceGrid, x, y) || isEndTile(logic, map, x, y))
        continue;
      setGridCell(map->blockedGrid, x, y, 1);
      const int length = mazeLength(map);
      setGridCell(map->blockedGrid, x, y, 0);
      if (length > best) {
        best = length;
        bestX = x;
        bestY = y;
      }
    }
  }
  return bestX >= 0 && place(logic, *map, Prop::kRoadblock, bestX, bestY);
}

bool GoodPlayer::place(GameLogic& logic, GameMap& map, int kind, int x, int y) {
  if (!press(bar(logic), kind) || logic.selectedProp != kind) {
    if (logic.selectedProp != -1) logic.clearPropSelection();
    return false;
  }
  const float half = static_cast<float>(Global::instance()->tileSize) / 2;
  const engine::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
  fx_.tap(map.positionForTileCoord(tile) + engine::Vec2(kMapOffsetX + half, half));
  if (logic.selectedProp != -1) logic.clearPropSelection();
  return true;
}

bool GoodPlayer::setTraps(GameLogic& logic) {
  GameMap* map = game ? game->gameMap : nullptr;
  if (!map || frame_ < nextTrap_ || logic.isStopped) return false;
  if (logic.childWithTag(GameLogic::kTagGuideBubble)) return false;
  int kind = -1;
  for (const int k : {Prop::kSpikes, Prop::kBomb, Prop::kTrap})
    if (kind < 0 && game->propCount[k] > 0) kind = k;
  if (kind < 0) return false;
  nextTrap_ = frame_ + kBuildPause;
  // The tile most ways share, nearest the garden: walkers pass it on their
  // way in and carriers on their way out.
  int score[kMapColumns][kMapRows] = {};
  for (const auto& way : waysToGarden(map))
    for (std::size_t i = 1; i + 1 < way.size(); ++i) {
      const int x = static_cast<int>(way[i].x), y = static_cast<int>(way[i].y);
      if (isGridCell(x, y)) score[x][y] += 100 - static_cast<int>(i);
    }
  int best = 0, bestX = -1, bestY = -1;
  for (int x = 0; x < static_cast<int>(kMapColumns); ++x)
    for (int y = 0; y < static_cast<int>(kMapRows); ++y) {
      if (score[x][y] <= best || gridCell(map->blockedGrid, x, y) || gridCell(map->propGrid, x, y) ||
          gridCell(map->occupiedGrid, x, y) || isEndTile(logic, map, x, y))
        continue;
      best = score[x][y];
      bestX = x;
      bestY = y;
    }
  return bestX >= 0 && place(logic, *map, kind, bestX, bestY);
}

bool GoodPlayer::cast(GameLogic& logic) {
  if (frame_ < nextCast_ || logic.isStopped || !logic.enemyArray || logic.selectedProp != -1) return false;
  int out = 0;
  bool boss = false, urgent = false;
  for (const Enemy* e : *logic.enemyArray) {
    if (!alive(e)) continue;
    ++out;
    boss = boss || e->isBoss;
    urgent = urgent || static_cast<float>(hitsToKill(*e, logic)) * kSecondsPerHit > secondsLeft(*e);
  }
  if (out == 0) return false;
  // Level 1 keeps its hail locked until its lesson has been given.
  const bool hailOpen =
      game->level != 1 || game->gameMode != 0 || engine::SettingsStore::instance().getBool("isUnlockHail", false);
  const bool spellsOpen = game->gameMode != 0 || game->level > 1;
  auto use = [&](int kind) {
    if (game->propCount[kind] <= 0 || !press(bar(logic), kind)) return false;
    nextCast_ = frame_ + kCastPause;
    return true;
  };
  if (spellsOpen && (out >= 5 || (urgent && out >= 3)) && !logic.rainRunning && use(kRainOfFire)) return true;
  if (hailOpen && spellsOpen && (out >= 4 || urgent) && !logic.hailRunning && use(kHail)) return true;
  if ((boss || out >= 5 || urgent) && !logic.lightningRunning && use(kLightning)) return true;
  if ((boss || urgent) && logic.rageGauge < 1 && use(kRagePotion)) return true;
  return false;
}

void GoodPlayer::play() {
  ++frame_;
  GameLogic* logic = battleLogic();
  if (!logic || !game || game->battleStatus != 0 || logic->countdownRunning) return;
  if (cast(*logic)) return;
  if (build(*logic) || setTraps(*logic)) return;
  strike(*logic);
}

}  // namespace battlesim
