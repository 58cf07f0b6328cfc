#include "battle/Gold.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "state/Global.h"
#include "state/Purse.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace {

// pickA, pickB and scatterDraw(10) draw below 9, 5 and 10, the lengths of these three tables; a
// table that changes length needs its number changed too.
const int kScatterA[] = {20, 25, 30, 35, 40, 45, 50, 55, 60};
const int kScatterB[] = {10, 13, 15, 18, 20};
const int kScatterC[] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50};

long drawBelow(long n) { return gameRandom() % n; }
// A fresh draw modulo a C entry picked among the first `choices`.
int scatterDraw(int choices) {
  const int k = static_cast<int>(drawBelow(choices));
  return static_cast<int>(drawBelow(kScatterC[k]));
}
int pickA() { return kScatterA[drawBelow(9)]; }
int pickB() { return kScatterB[drawBelow(5)]; }

void reseed() { gameSeed(static_cast<long>(gameTime())); }

}  // namespace

// --- One piece ------------------------------------------------------------------

void Gold::GoldOne::init(engine::Vec2 startPoint, int index) {
  // The seed is the clock in whole seconds, so coins made within one second draw the same six
  // offsets, and their different indices send them to different entries.
  reseed();
  Global* global = Global::instance();
  for (int i = 0; i < 6; ++i) {
    // The draws in a fixed order: x before y, each term left to right.
    int x = 0;
    if (i < 3) {
      // Naming the first draw fixes the order, which C++ leaves open between the operands of one
      // expression. Offsets 0 to 2 get x from -60 to 29, offsets 3 to 5 from 20 to 109.
      const int r = scatterDraw(10);
      x = r - pickA();
    } else {
      const int a = pickA();
      x = a + scatterDraw(10);
    }
    int y = 0;
    if (i % 3 == 0) {
      const int b = pickB();
      y = b + scatterDraw(8);
    } else if (i % 3 == 1) {
      y = pickB();
    } else {
      const int r = scatterDraw(8);
      y = r - pickB();
    }
    global->goldScatter[i] = engine::Vec2(static_cast<float>(x), static_cast<float>(y));
  }
  engine::Vec2 offset = global->goldScatter[index >= 0 && index < 6 ? index : 0];
  // Straight above the start the three points of the parabola would share
  // one x: such a piece lands one pixel to the right instead.
  if (offset.x == 0) offset.x = 1;
  start = startPoint;
  landing = startPoint + offset;

  // An offset of -30 gives a step of -0.6, so the whole way would take 50 frames; a coin is grown
  // after about 40 and so bounces at roughly four fifths of it.
  const float d = std::fabs(std::trunc(landing.x - start.x));
  step = landing.x > start.x ? d / 50 : -d / 50;

  const float x1 = start.x, y1 = start.y;
  const float x3 = landing.x, y3 = landing.y;
  // The curve runs through the start, the landing and a point midway between them in x, 50 above
  // the landing. Subtracting the equations in pairs removes c, then a, which leaves b: from (0, 0)
  // to (20, 10) the middle is (10, 60), giving b = 11.5, a = -0.55 and c = 0.
  const float xm = (x1 + x3) / 2, ym = y3 + 50;
  b = ((y1 - y3) * (x1 * x1 - xm * xm) - (y1 - ym) * (x1 * x1 - x3 * x3)) /
      ((x1 * x1 - xm * xm) * (x1 - x3) - (x1 * x1 - x3 * x3) * (x1 - xm));
  a = ((y1 - ym) - (x1 - xm) * b) / (x1 * x1 - xm * xm);
  c = y1 - x1 * (x1 * a) - x1 * b;
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) {
    // A curve single precision cannot hold: the straight line to the landing.
    engine::log("battle: a drop's arc from (%.0f, %.0f) is degenerate; it flies straight", x1, y1);
    a = 0;
    b = x3 != x1 ? (y3 - y1) / (x3 - x1) : 0;
    c = y1 - b * x1;
  }
}

// --- The drop --------------------------------------------------------------------

Gold::Gold() { pieces = RetainedArray<GoldOne>::create(); }

// A drop cut short (the battle ended under it) still lets its pieces go.
Gold::~Gold() = default;

// 37 gold flies as 3 coins, or as 1 on a low-spec device; 90 flies as 5 or 4. Zero and negative
// amounts still get one coin.
int Gold::coinCount(int amount, bool lowSpec) {
  const int from = lowSpec ? 40 : 20;
  const int per = lowSpec ? 20 : 10;
  if (amount < from) return 1;
  const int n = amount / per;
  return n > 5 ? 5 : n;
}

int Gold::propCell(int propKind) {
  if (propKind == 6) return 7;
  if (propKind == 7) return 6;
  return propKind;
}

void Gold::init(engine::Vec2 start, engine::Vec2 end, int value, DropGood dropKind) {
  reseed();
  kind = dropKind;
  endPoint = end;
  if (kind == kDropCoins) {
    amount = value;
    pieceCount = coinCount(value, Global::instance()->lowSpecDevice);
    engine::SpriteFrame* coin = engine::SpriteFrameCache::instance().find("game_money_icon.png");
    if (!coin) engine::log("battle: sprite frame game_money_icon.png missing; the coins fly unseen");
    for (int i = 0; i < pieceCount; ++i) {
      auto* piece = engine::makeAutoreleased<GoldOne>();
      piece->init(start, i);
      piece->sprite = coin ? engine::Sprite::createWithSpriteFrame(coin) : engine::Sprite::create();
      piece->sprite->setScale(0);
      piece->sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
      piece->sprite->setPosition(start);
      addChild(piece->sprite, 0, i);
      pieces->append(piece);
    }
    launchTimer = 0;
    arrivedCount = 0;
    launchedIndex = 0;
    landedCount = 0;
  } else if (kind == kDropProp) {
    landedCount = value;
    pieceCount = 1;
    auto* piece = engine::makeAutoreleased<GoldOne>();
    piece->init(start, static_cast<int>(drawBelow(6)));
    piece->sprite = spriteOrPlaceholder(createGridCellSprite(quvora::loadViewImage("prop.png"), 3, 3, propCell(value)));
    piece->sprite->setScale(0);
    piece->sprite->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    piece->sprite->setPosition(start);
    addChild(piece->sprite, 0, 0);
    pieces->append(piece);
  }
  startFrameUpdate();
}

void Gold::update(float dt) {
  if (kind == kDropCoins)
    GoldCreate(dt);
  else if (kind == kDropProp)
    PropCreate(dt);
}

void Gold::GoldCreate(float dt) {
  if (!pieces) return;
  // Coins grow at one rate and so land in launch order, which lets landedCount serve as the first
  // index still in flight. A landed coin drops out of the loop on the next frame; moving it here
  // as well would fight its bounce action.
  for (int i = landedCount; i <= launchedIndex && i < static_cast<int>(pieces->count()); ++i) {
    GoldOne* piece = pieces->at(static_cast<std::size_t>(i));
    const float x = piece->sprite->getPosition().x + piece->step;
    const float y = piece->heightAt(x);
    piece->sprite->setPosition(engine::Vec2(x, y));
    if (piece->scale >= kCoinLandScale && !piece->landed) {
      piece->landed = true;
      landedCount += 1;
      if (landedCount >= pieceCount) stopFrameUpdate();
      piece->sprite->runAction(engine::Sequence::create(
          {engine::MoveBy::create(0.1f, engine::Vec2(0, 15)), engine::MoveBy::create(0.1f, engine::Vec2(0, -15)),
           engine::MoveBy::create(0.1f, engine::Vec2(0, 15)), engine::MoveBy::create(0.1f, engine::Vec2(0, -15)),
           engine::CallFuncN::create(this, &Gold::GoldMove)}));
    }
    if (piece->scale < kCoinLandScale) {
      piece->scale = static_cast<float>(static_cast<double>(piece->scale) + 0.02);
      piece->sprite->setScale(piece->scale);
    }
  }
  launchTimer += dt;
  if (launchTimer >= kLaunchInterval) {
    // Resetting to 0 drops the excess, so the gap is a whole number of frames: at 60 frames a
    // second a coin starts every 5th frame, not every 0.07 s.
    launchTimer = 0;
    if (launchedIndex < pieceCount - 1) launchedIndex += 1;
  }
}

void Gold::PropCreate(float /*dt*/) {
  if (!pieces || pieces->empty()) return;
  GoldOne* piece = pieces->at(0);
  const float x = piece->sprite->getPosition().x + piece->step;
  piece->sprite->setPosition(engine::Vec2(x, piece->heightAt(x)));
  // Growth of 0.02 a frame reaches 0.3 after about 15 frames, so a prop bounces well before its
  // computed landing. Stopping the frame update keeps this branch from starting a second bounce.
  if (piece->scale >= kPropLandScale) {
    stopFrameUpdate();
    piece->landed = true;
    std::vector<engine::FiniteTimeAction*> bounce;
    for (int i = 0; i < 3; ++i) {
      bounce.push_back(engine::MoveBy::create(0.2f, engine::Vec2(0, 10)));
      bounce.push_back(engine::MoveBy::create(0.2f, engine::Vec2(0, -10)));
    }
    bounce.push_back(engine::CallFuncN::create(this, &Gold::PropMove));
    piece->sprite->runAction(engine::Sequence::create(bounce));
    return;
  }
  piece->scale = static_cast<float>(static_cast<double>(piece->scale) + 0.02);
  piece->sprite->setScale(piece->scale);
}

void Gold::GoldMove(engine::Node* sprite) {
  sprite->runAction(engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kFlightSeconds, 1.0f),
                                                                     engine::MoveTo::create(kFlightSeconds, endPoint)}),
                                              engine::CallFuncN::create(this, &Gold::GoldmoveCallback)}));
}

void Gold::PropMove(engine::Node* sprite) {
  sprite->runAction(engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kFlightSeconds, 0.38f),
                                                                     engine::MoveTo::create(kFlightSeconds, endPoint)}),
                                              engine::CallFuncN::create(this, &Gold::PropMoveCallback)}));
}

void Gold::GoldmoveCallback(engine::Node* sprite) {
  // Once the monster record has let the drop go, its parent holds the last
  // reference: keep the node alive until this callback has returned.
  engine::holdUntilFrameEnd(this);
  sprite->stopAllActions();
  sprite->removeFromParent(true);
  arrivedCount += 1;
  if (arrivedCount < pieceCount) return;  // the drop pays out with its last coin
  // Gold is saved the moment it lands, so coins that arrive after the last
  // save of the battle (the wave end, the win) are never lost.
  payOut();
  engine::SettingsStore::instance().flush();
  tearDown();
}

void Gold::payOut() {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  if (kind == kDropCoins) {
    game->gold = purse::addGold(game->gold, amount);
    store.setInt("gold", game->gold);
    return;
  }
  const int propKind = landedCount;
  if (propKind >= 0 && propKind < 8) {
    game->propCount[propKind] = purse::addProps(game->propCount[propKind], 1);
    store.setInt(purse::propKey(propKind), game->propCount[propKind]);
  } else {
    engine::log("battle: a prop drop of kind %d pays nothing", propKind);
  }
}

void Gold::payNow() {
  if (!isFlying() || !game) return;
  payOut();
  tearDown();
}

void Gold::PropMoveCallback(engine::Node* sprite) {
  engine::holdUntilFrameEnd(this);
  sprite->stopAllActions();
  sprite->removeFromParent(true);
  payOut();
  engine::SettingsStore::instance().flush();
  tearDown();
}

void Gold::tearDown() {
  removeAllChildren(true);
  removeFromParent(true);
  if (pieces) {
    pieces->removeAll();
    pieces.reset();
  }
  removeAllTimers();
}

}  // namespace quvora
