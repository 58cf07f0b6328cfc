// Vegetables and plots: the three plots of the garden with their counts, their
// idle animations, the vegetable a carrier holds, and its return home.
#include <cstdint>

#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/assets/animation.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

// The plot sheet has one row for each plot. In a row, cell 0 is the still picture for a count of 2
// and cells 1 and 2 its idle frames; cell 3 is the still picture for a count of 1, and its idle
// plays cells 3 and 4.
constexpr int kPlotColumns = 5;
constexpr int kPlotRows = 3;

int season() {
  if (game->gameMode != 0 || game->level < 1) return 0;  // endless: spring
  const int s = quvora::seasonOf(game->level);
  return s > 3 ? 3 : s;
}

bool raisedMiddlePlot() { return game->gameMode == 0 && game->level >= 1 && quvora::seasonOf(game->level) == 2; }

// An idle animation of the plot pictures, `first`..`first` + 1 of the sheet.
void playIdle(GameLogic* logic, engine::Node* plot, int first) {
  engine::Animation* idle = createGridAnimation(quvora::loadViewImage(GameLogic::vegetableSheet()), kPlotColumns,
                                                kPlotRows, first, first + 1, 0.2f);
  // The two frames play once, then drawStaticPic redraws the plots. That replaces the very sprite
  // that ran the action, so no pointer to it may be kept.
  plot->runAction(engine::Sequence::create(
      {engine::Animate::create(idle), engine::CallFuncN::create(logic, &GameLogic::drawStaticPic)}));
}

}  // namespace

const char* GameLogic::vegetableSheet() {
  static const char* const sheets[4] = {"game_spring_vegetable.png", "game_summer_vegetable.png",
                                        "game_autumn_vegetable.png", "game_winter_vegetable.png"};
  return sheets[season()];
}

// Uses the same index as vegetableSheet, so the carried picture matches the garden. This sheet has
// 2 columns and 3 rows, one row for each plot.
const char* GameLogic::carriedVegetableSheet() {
  static const char* const sheets[4] = {"game_spring_sve.png", "game_summer_sve.png", "game_autumn_sve.png",
                                        "game_winter_sve.png"};
  return sheets[season()];
}

void GameLogic::drawVegetableAnimate() {
  noteStep("drawVegetableAnimate");
  engine::Texture* sheet = quvora::loadViewImage(vegetableSheet());
  for (int p = 0; p < 3; ++p) {
    const engine::Vec2 q = plotPoints[p];
    int x = static_cast<int>(q.x + 10);
    int y = static_cast<int>(q.y + 48);
    // The middle plot normally lies in front of the other two.
    int z = p == 1 ? 1 : 0;
    if (raisedMiddlePlot()) {
      // The summer garden stands on a slope: the middle plot behind the left.
      if (p == 1) {
        y += 30;
        z = 0;
      } else if (p == 0) {
        z = 1;
      }
    }
    if (plotCounts[p] != 2 && plotCounts[p] != 1) continue;  // an empty plot goes in deleteVegetable
    // The old sprite goes first, so that a tag names one plot sprite; an idle still running on it
    // ends with it.
    removeChildWithTag(kTagPlot + p);
    // Plot 2 with one vegetable takes cell 5 * 2 + 3 = 13, with two it takes cell 10.
    const int cell = kPlotColumns * p + (plotCounts[p] == 2 ? 0 : 3);
    engine::Sprite* plot = spriteOrPlaceholder(createGridCellSprite(sheet, kPlotColumns, kPlotRows, cell));
    plot->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    plot->setPosition(engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    addChild(plot, z, kTagPlot + p);
  }
}

void GameLogic::drawStaticPic(engine::Node* /*node*/) { drawVegetableAnimate(); }

void GameLogic::drawVetableDifferent() {
  noteStep("drawVetableDifferent");
  // Draws among the first plotsLeft entries of plotOrder. The test keeps a zero away from the
  // remainder; plot 0 is then tried.
  const int a = plotsLeft > 0 ? plotOrder[gameRandom() % plotsLeft] : 0;
  engine::Node* plot = childWithTag(kTagPlot + a);
  // If the drawn plot does not hold exactly 2, nothing plays this time and no other plot is drawn.
  if (!plot || plotCounts[a] != 2) return;
  playIdle(this, plot, kPlotColumns * a + 1);
}

// The counterpart of drawVetableDifferent for plots with one vegetable left: plot 1 plays cells 8
// and 9, where the other plays 6 and 7.
void GameLogic::vegetableAnimate() {
  noteStep("vegetableAnimate");
  const int a = plotsLeft > 0 ? plotOrder[gameRandom() % plotsLeft] : 0;
  engine::Node* plot = childWithTag(kTagPlot + a);
  if (!plot || plotCounts[a] != 1) return;
  playIdle(this, plot, kPlotColumns * a + 3);
}

void GameLogic::drawVeFigure() {
  noteStep("drawVeFigure");
  engine::Texture* digits = quvora::loadViewImage("figure.png");
  for (int p = 0; p < 3; ++p) {
    engine::Node* badge = childWithTag(kTagPlotBadge + p);
    if (!badge) continue;
    // The digit is the badge's child under the plot's number; the old one must go or the digits
    // would pile up.
    badge->removeChildWithTag(p);
    // The strip has 13 cells, 0 to 12: a count of -1 shows 0 and 15 shows 12.
    const int count = plotCounts[p] < 0 ? 0 : plotCounts[p] > 12 ? 12 : plotCounts[p];
    engine::Sprite* digit = spriteOrPlaceholder(createGridCellSprite(digits, 13, 1, count));
    digit->setAnchorPoint(engine::Vec2(0, 0));
    digit->setPosition(engine::Vec2(20, 3));
    badge->addChild(digit, 2, p);
  }
}

// Completes drawVegetableAnimate, which skips empty plots and so leaves their last sprite
// standing.
void GameLogic::deleteVegetable() {
  noteStep("deleteVegetable");
  for (int p = 0; p < 3; ++p)
    if (plotCounts[p] == 0 && childWithTag(kTagPlot + p)) removeChildWithTag(kTagPlot + p);
}

void GameLogic::drawVeIcon() {
  noteStep("drawVeIcon");
  for (Enemy* enemy : *enemyArray) {
    if (enemy->isDead || !enemy->carrying || !enemy->body) continue;
    const engine::Vec2 at = enemy->body->getPosition() + engine::Vec2(-10, enemy->isBoss ? 60.0f : 30.0f);
    // The first call for a carrier makes the icon; later calls just move it after the body.
    if (enemy->vegetableIcon) {
      enemy->vegetableIcon->setAnchorPoint(engine::Vec2(0, 0));
      enemy->vegetableIcon->setPosition(at);
      continue;
    }
    // A plot number outside 0 to 2 falls back to row 0 of the sheet. Plot 2 uses cells 4 and 5.
    const int p = enemy->stolenPlot >= 0 && enemy->stolenPlot < 3 ? enemy->stolenPlot : 0;
    engine::Texture* sheet = quvora::loadViewImage(carriedVegetableSheet());
    engine::Sprite* icon = spriteOrPlaceholder(createGridCellSprite(sheet, 2, 3, 2 * p));
    engine::Action* loop = engine::RepeatForever::create(
        engine::Animate::create(createGridAnimation(sheet, 2, 3, 2 * p, 2 * p + 1, 0.5f)));
    loop->setTag(0);
    icon->runAction(loop);
    icon->setAnchorPoint(engine::Vec2(0, 0));
    icon->setPosition(at);
    addChild(icon, 2);
    // The layer holds the icon as a child and the record points to it, so whoever removes the icon
    // must clear this pointer, as veMoveCallback does.
    enemy->vegetableIcon = icon;
  }
}

void GameLogic::veMoveCallback(engine::Node* node, void* plot) {
  // The carrier's record (while the wave still keeps it) forgets the icon.
  for (Enemy* enemy : *enemyArray)
    if (enemy->vegetableIcon == node) enemy->vegetableIcon = nullptr;
  node->stopAllActions();
  node->removeFromParent(true);
  // The pointer carries the plot number itself and must never be dereferenced.
  const auto p = static_cast<int>(reinterpret_cast<std::intptr_t>(plot));
  // A plot holds at most 2, so a return to a full plot adds nothing.
  if (p >= 0 && p < 3 && plotCounts[p] < 2) plotCounts[p] += 1;
  if (plotCounts[0] + plotCounts[1] + plotCounts[2] > 0) {
    removeChildWithTag(kTagHintHand);
    removeChildWithTag(kTagHintGlow);
  }
  // The plot may have been empty and without a sprite, so it is drawn anew from the raised count.
  drawVegetableAnimate();
}

void GameLogic::decide_vegetable() {
  noteStep("decide_vegetable");
  // Either mark stops a second hint; decide_ve clears both so that the hint can come again.
  if (game->weaponHintShown || game->weaponHintBlock != 0) return;
  if (plotCounts[0] + plotCounts[1] + plotCounts[2] >= 1) return;
  // Both marks are set before decide_weapon runs, so it already sees the hint as shown.
  game->weaponHintBlock = 3;
  game->weaponHintShown = true;
  decide_weapon();
}

void GameLogic::decide_ve() {
  noteStep("decide_ve");
  game->weaponHintShown = false;
  game->weaponHintBlock = 0;
}

}  // namespace quvora
