// The reward of a dead monster flying to the HUD: a spray of one to five
// coins that ends at the gold counter, or one prop picture that ends at its
// button on the prop bar. Each piece grows along a parabola, bounces where it
// lands and flies on to the end point; the drop pays out when it arrives and
// then takes itself off the battle.
#pragma once

#include "battle/RetainedArray.h"
#include "engine/base/geometry.h"
#include "engine/scene/node.h"

namespace engine {
class Sprite;
}

namespace quvora {

enum DropGood { kDropCoins = 0, kDropProp = 1 };

class Gold : public engine::Node {
 public:
  // One flying piece.
  class GoldOne : public engine::Ref {
   public:
    // Draws the six landing offsets afresh and aims at offset `index` (0..5).
    void init(engine::Vec2 startPoint, int index);
    // The parabola's height at x.
    float heightAt(float x) const { return a * x * x + b * x + c; }

    engine::Sprite* sprite = nullptr;  // a child of the drop
    engine::Vec2 start;
    engine::Vec2 landing;
    bool landed = false;
    float a = 0, b = 0, c = 0;  // y = a x^2 + b x + c
    float step = 0;             // x per frame
    float scale = 0;
  };

  // Coins: the scale at which a piece lands, and per frame of growth.
  static constexpr float kCoinLandScale = 0.8f;
  static constexpr float kPropLandScale = 0.3f;
  static constexpr float kLaunchInterval = 0.07f;
  static constexpr float kFlightSeconds = 0.8f;

  Gold();
  ~Gold() override;

  using engine::Node::init;
  // `value` is the gold for coins and the prop kind 0..7 for a prop.
  void init(engine::Vec2 start, engine::Vec2 end, int value, DropGood dropKind);
  void update(float dt) override;
  void GoldCreate(float dt);
  void PropCreate(float dt);
  void GoldMove(engine::Node* sprite);
  void PropMove(engine::Node* sprite);
  void GoldmoveCallback(engine::Node* sprite);
  void PropMoveCallback(engine::Node* sprite);

  // How many coins carry `amount`: 1, or amount / 10 from 20 on (amount / 20
  // from 40 on a low-spec device), at most 5.
  static int coinCount(int amount, bool lowSpec);
  // The cell of "prop.png" for a prop kind (rain of fire and lightning swap).
  static int propCell(int propKind);
  // Whether the drop is still flying (it has not paid out yet).
  bool isFlying() const { return pieces != nullptr; }
  // The battle ends or its scene goes with the drop under way: it pays its
  // gold or prop at once (stored, not flushed) and leaves the battle.
  void payNow();

  engine::RefPtr<RetainedArray<GoldOne>> pieces;  // until the drop ends
  engine::Vec2 endPoint;
  float launchTimer = 0;
  int arrivedCount = 0;
  int launchedIndex = 0;
  int pieceCount = 0;
  int landedCount = 0;  // a prop drop keeps its prop kind here
  int amount = 0;
  DropGood kind = kDropCoins;

 private:
  // The gold or the prop into the game and the store.
  void payOut();
  // Off the battle: children, the node itself, the pieces and the timers.
  void tearDown();
};

}  // namespace quvora
