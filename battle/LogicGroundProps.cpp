// Ground props (traps, ground spikes, bombs, roadblocks), the level-1
// demonstration props and the garden fence.
#include "battle/GameLogic.h"
#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "state/FileUtil.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

using engine::Vec2;

// Used for traps and roadblocks on the ground and for the falling demonstration icons.
constexpr float kPropScale = 0.38f;

// Whole division, so an odd tile size rounds down: 77 gives 38.
int halfTile() { return Global::instance()->tileSize / 2; }

}  // namespace

// Both halves share one point but not one depth: the upper part is at 0 and the lower at 2, so
// props added at depth 1 are drawn between them.
void GameLogic::drawBarrier() {
  noteStep("drawBarrier");
  const float s = static_cast<float>(halfTile());
  const Vec2 at = plotPoints[0] + Vec2(s + 10, s);
  barrierUp = engine::Sprite::createWithFrameName("brrierUp.png");
  barrierUp->setPosition(at);
  addChild(barrierUp, 0);
  barrierDown = engine::Sprite::createWithFrameName("brrierDown.png");
  barrierDown->setPosition(at);
  addChild(barrierDown, 2);
}

// Closes the entrance cells and the garden to props. isEndGame calls it again for each new endless
// round.
void GameLogic::initArray() {
  noteStep("initArray");
  GameMap* map = game->gameMap;
  if (!map) return;
  if (entryArray) {
    for (std::size_t i = 0; i < entryArray->count(); ++i) {
      const Vec2 tile = entryArray->at(i)->tile;
      const int x = static_cast<int>(tile.x), y = static_cast<int>(tile.y);
      setGridCell(map->occupiedGrid, x, y, 1);
      setGridCell(map->noPlaceGrid, x, y, 1);
    }
  }
  if (!map->targetEntry) return;
  const int tx = static_cast<int>(map->targetEntry->tile.x), ty = static_cast<int>(map->targetEntry->tile.y);
  // The target's cell and its eight neighbours are closed: a target at (8, 2) covers x 7 to 9 and
  // y 1 to 3.
  for (int x = tx - 1; x <= tx + 1; ++x) {
    for (int y = ty - 1; y <= ty + 1; ++y) {
      setGridCell(map->occupiedGrid, x, y, 1);
      setGridCell(map->noPlaceGrid, x, y, 1);
    }
  }
}

void GameLogic::initProp(engine::Vec2 tile) {
  const int k = selectedProp;
  GameMap* map = game->gameMap;
  if (k < Prop::kTrap || k > Prop::kRoadblock || !map) return;
  const int x = static_cast<int>(tile.x), y = static_cast<int>(tile.y);
  if (!isGridCell(x, y)) {
    engine::log("battle: no prop on cell (%d, %d), off the map", x, y);
    return;
  }
  // A placement that was never shown goes.
  currentProp = engine::RefPtr<Prop>::adopt(new Prop());
  currentProp->setSprite(
      spriteOrPlaceholder(createGridCellSprite(propBatch ? propBatch->getTexture() : nullptr, 3, 3, k)));
  currentProp->tile = tile;
  currentProp->position = map->positionForTileCoord(tile);
  currentProp->init(k);
  if (k <= Prop::kBomb) {
    propArray->append(currentProp);
    setGridCell(map->propGrid, x, y, 1);
    setGridCell(map->occupiedGrid, x, y, 1);
  } else {
    setGridCell(map->blockedGrid, x, y, 1);
    setGridCell(map->occupiedGrid, x, y, 1);
    pathsDirty = true;
  }
}

void GameLogic::showPlacedProp(engine::Vec2 point, int tag, bool demonstration) {
  // A roadblock's record ends here; its picture stays on the map.
  const engine::RefPtr<Prop> prop = std::move(currentProp);
  if (!prop) return;
  engine::Sprite* sprite = prop->sprite;
  const int k = prop->kind;
  if (k == Prop::kSpikes || k == Prop::kBomb) {
    if (engine::Animation* loop =
            createFrameGridAnimation(k == Prop::kSpikes ? "stabEffect.png" : "bombEffect.png", 1, 2, 0.2f))
      sprite->runAction(engine::RepeatForever::create(engine::Animate::create(loop)));
  }
  prop->setPropPos(point);
  if (demonstration) sprite->setVisible(false);
  if (k == Prop::kTrap || k == Prop::kRoadblock) {
    sprite->setScale(kPropScale);
    if (demonstration || !propBatch)
      addChild(sprite, 1, tag);
    else
      propBatch->addChild(sprite, 0, tag);
  } else {
    addChild(sprite, 1, tag);
  }
}

void GameLogic::drawPropInMap(engine::Vec2 point) {
  if (!currentProp) return;
  // Copied first, because showPlacedProp clears currentProp and may free a roadblock's record.
  const int k = currentProp->kind;
  showPlacedProp(point, -1, false);
  if (game->propCount[k] > 0) game->propCount[k] -= 1;
  FileUtil::savePropOneNum(k);
  removeChildWithTag(kTagSelectMarker);
  // Hint tags pack the cell as 10 * x + y, so (3, 4) is kTagPlaceHint + 34. Every cell is tried,
  // whether it has a hint or not.
  for (int x = 0; x < static_cast<int>(kMapColumns); ++x)
    for (int y = 0; y < static_cast<int>(kMapRows); ++y) removeChildWithTag(kTagPlaceHint + 10 * x + y);
}

void GameLogic::drawPropInMapUnvsible(engine::Vec2 point, int tag) { showPlacedProp(point, tag, true); }

void GameLogic::dropDemonstrationIcon(engine::Vec2 tile, int kind, int tag, bool last) {
  GameMap* map = game->gameMap;
  if (!map) return;
  const float s = static_cast<float>(halfTile());
  const Vec2 centre = map->positionForTileCoord(tile) + Vec2(quvora::kMapOffsetX + s, s);
  engine::Sprite* icon = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("prop.png"), 3, 3, kind));
  icon->setScale(kPropScale);
  icon->setAnchorPoint(Vec2(0.5f, 0.5f));
  icon->setPosition(Vec2(centre.x, 430));
  addChild(icon, 5, tag);
  if (last)
    icon->runAction(engine::Sequence::create(
        {engine::MoveTo::create(0.5f, centre), engine::CallFunc::create(this, &GameLogic::drawPropInMapCallback)}));
  else
    icon->runAction(engine::MoveTo::create(0.5f, centre));

  // A demonstration prop never lands on a cell that is taken (a prop of the
  // player's, an entrance, the garden, a wall), and it leaves the player's
  // selection as it was.
  const int x = static_cast<int>(tile.x), y = static_cast<int>(tile.y);
  if (gridCell(map->occupiedGrid, x, y) || gridCell(map->blockedGrid, x, y)) return;
  const int selected = selectedProp;
  selectedProp = kind;
  initProp(tile);
  drawPropInMapUnvsible(centre, tag + (kTagDemoProp - kTagDemoIcon));
  selectedProp = selected;
}

void GameLogic::drawPropSpriteInMap(engine::Vec2 tile, int kind, int tag) {
  dropDemonstrationIcon(tile, kind, tag, false);
}

void GameLogic::drawPropInMapCallback() {
  // Nine tags, for the eight drops and the closing one in waveMonsterback2. A prop may be missing
  // where its cell was taken, hence the test.
  for (int i = 0; i <= 8; ++i) {
    if (engine::Node* prop = childWithTag(kTagDemoProp + i)) prop->setVisible(true);
    removeChildWithTag(kTagDemoIcon + i);
  }
}

// Clears props marked isConsumed but leaves their records in propArray, because trapPropIndex
// counts on the positions.
void GameLogic::removeProp() {
  noteStep("removeProp");
  GameMap* map = game->gameMap;
  for (std::size_t i = 0; i < propArray->count(); ++i) {
    Prop* prop = propArray->at(i);
    if (!prop->isConsumed || prop->isRemoved) continue;
    if (prop->kind == Prop::kBomb && !prop->explosionShown) {
      engine::Sprite* blast = engine::Sprite::create();
      blast->setPosition(prop->position + Vec2(0, 60));
      addChild(blast, 2);
      engine::Animation* boom = createFrameGridAnimation("bombAnimateNew.png", 4, 7, 0.1f);
      blast->runAction(engine::Sequence::create(
          {engine::Animate::create(boom), engine::CallFuncN::create(this, &GameLogic::bombBCallback)}));
      prop->explosionShown = true;
    }
    if (map) {
      const int x = static_cast<int>(prop->tile.x), y = static_cast<int>(prop->tile.y);
      // Frees the cell for a new prop. isRemoved, set below, stops a later pass from freeing it
      // again under a prop placed there since.
      setGridCell(map->propGrid, x, y, 0);
      setGridCell(map->occupiedGrid, x, y, 0);
    }
    prop->destroy();
    prop->isRemoved = true;
  }
}

void GameLogic::bombBCallback(engine::Node* node) { boomCallback(node); }

// Ends one-shot effects such as the puff and the blast. Removal may free the node, so nothing may
// use it afterwards.
void GameLogic::boomCallback(engine::Node* node) {
  if (!node) return;
  node->stopAllActions();
  node->removeFromParent(true);
}

// All four edges count as inside: with origin x 10 and width 5, both 10 and 15 match.
bool GameLogic::isInScope(engine::Vec2 point, engine::Vec2 origin, float w, float h) {
  return point.x >= origin.x && point.x <= origin.x + w && point.y >= origin.y && point.y <= origin.y + h;
}

void GameLogic::waveMonsterback2() {
  removeChildWithTag(5501);  // the title's light, faded out by now
  GameMap* map = game->gameMap;
  if (!map) return;
  // Gives the second tile when the first is a wall, so the drop does not fall on a blocked cell.
  auto wallOr = [map](Vec2 tile, Vec2 instead) {
    return gridCell(map->blockedGrid, static_cast<int>(tile.x), static_cast<int>(tile.y)) ? instead : tile;
  };
  struct Drop {
    Vec2 tile;
    int kind;
  };
  const Drop drops[] = {
      {wallOr(Vec2(1, 0), Vec2(0, 1)), Prop::kBomb},
      {wallOr(Vec2(1, 2), Vec2(0, 2)), Prop::kBomb},
      {Vec2(7, 0), Prop::kBomb},
      {Vec2(5, 0), Prop::kBomb},
      {Vec2(5, 2), Prop::kSpikes},
      {Vec2(7, 2), Prop::kBomb},
      {Vec2(9, 2), Prop::kBomb},
      {Vec2(5, 3), Prop::kTrap},
  };
  // Tags run from kTagDemoIcon to + 7 in list order and the closing drop takes + 8. A longer list
  // would also need a new closing tag and a longer loop in drawPropInMapCallback.
  int tag = kTagDemoIcon;
  for (const Drop& drop : drops) drawPropSpriteInMap(drop.tile, drop.kind, tag++);
  // The last drop ends the show: every demonstration prop appears.
  dropDemonstrationIcon(Vec2(6, 4), Prop::kSpikes, kTagDemoIcon + 8, true);
}

}  // namespace quvora
