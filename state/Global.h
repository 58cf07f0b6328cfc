// The process-wide state the screens and the battle rules share besides the
// Game record: the next message box's request, sound-setting mirrors, layout
// constants, the tutorial step, the record tables, the prop-drop table, the
// dim-layer colour and the name and text tables.
#pragma once

#include <string>

#include "engine/actions/action.h"
#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "framework/GameConstants.h"
#include "framework/Singleton.h"
#include "state/Records.h"

namespace engine {
class Node;
class Sprite;
class Texture;
}  // namespace engine

namespace quvora {

enum PageState { kPageNone = 0, kPageBattle = 1 };

class Global : public Singleton<Global> {
 public:
  ~Global() override;

  void init();
  void initArrayInfo();
  // Fills dropChanceTable from the source table (the start-up load calls it).
  void initDropChanceTable();

  // Enters the running endless game's score into the top five.
  void sort(ScoreInfo* records, int score, int year, int month, int day);
  // Mall slot 0..7 to the prop's cell in "prop.png"; kept in selectedPropId.
  int getPropid(int slot);
  // Prop kind 0..7 to its place in the mall's order; 0 otherwise.
  static int tranfPropid(int kind);
  // Drop-table column 1..6 to prop kind; 0 (trap) otherwise.
  static int propProId(int column);
  // malloc'd UTF-8 name of prop kind 0..7 (empty for any other); the caller
  // frees it.
  static char* getPropName(int kind);
  // malloc'd tutorial text 0..16 (empty for any other); the caller frees it.
  static char* getGuidName(int index);
  // Page 1 (the battle): removes its five HUD images from the texture cache.
  void releaseTexture(PageState page);
  void initTexture() {}
  void loadTexture() {}
  void addProp() {}

  // --- Digit strips and plain sprites -------------------------------------
  // Cell `index` of a strip of `cells` equal cells side by side; null for an
  // index outside 0..cells-1 (or no strip).
  static engine::Sprite* figureSprite(engine::Texture* strip, int cells, int index);
  // The decimal digits of `value` from the strip (digit d is cell d): the
  // units digit gets `tag`, the tens `tag` + 1 and so on, the leftmost digit
  // stands at pos.x. With clearOld the earlier digits tagged tag, tag + 1,
  // ... are removed first (up to the first missing tag). A lone digit is
  // moved half a step right unless keepLone is set. Negative values show 0.
  static void showFigure(engine::Node* parent, engine::Texture* strip, engine::Vec2 pos, int cells, long value,
                         int spacing, int z, int tag, bool clearOld, float scale, int keepLone);
  // A sprite of that rectangle of the texture, anchor (0, 0), at pos.
  static engine::Sprite* showSprite(engine::Node* parent, engine::Texture* texture, engine::Vec2 pos,
                                    const engine::Rect& rect);
  // The whole texture at the origin, anchor (0, 0).
  static engine::Sprite* addMask(engine::Node* parent, engine::Texture* texture, int z, int tag);
  // Removes (with cleanup) the child with that tag, when there is one.
  static void removeMask(engine::Node* parent, int tag);

  // --- Motions --------------------------------------------------------------
  // Each one places the node (where noted), runs its action on it and, when
  // a target and a selector are given, ends with selector(node) on target.
  // Returns the action run (null for a null node).

  // At `from`, move by `by` in d.
  static engine::Action* moveObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                    engine::Vec2 from, engine::Vec2 by);
  // At `from`, move by `by` in d, back in d beside a pause of d + 0.2 s: the
  // callback comes 2d + 0.2 s after the start.
  static engine::Action* swingObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                     engine::Vec2 from, engine::Vec2 by);
  // At `from`, move to `to` in d.
  static engine::Action* moveToObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                      engine::Vec2 from, engine::Vec2 to);
  // As moveToObject; the callback gets the node and `data`.
  static engine::Action* moveToObject2(engine::Ref* target, engine::Node* node, engine::NodeDataCallbackFn selector,
                                       void* data, float d, engine::Vec2 from, engine::Vec2 to);
  // Scale set to `from`, then scale to `to` in d.
  static engine::Action* scaleObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector, float d,
                                     float from, float to);
  // Vertical scale set to `from`, then scale to (1, to) in d.
  static engine::Action* setScaleYObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector,
                                         float d, float from, float to);
  // Anchor (0, 0), at `from`, move to `to` in d; no callback.
  static engine::Action* simpleMove(engine::Node* node, float d, engine::Vec2 from, engine::Vec2 to);
  // The hit marker: at `from` with scale 0, grows to 1 while moving by `by`
  // in 0.1 s, waits 0.5 s, fades out in 0.2 s, then the callback.
  static engine::Action* jumpObject(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn selector,
                                    engine::Vec2 from, engine::Vec2 by);
  // A full turn every `period` seconds, forever (null for period <= 0).
  static engine::Action* rotateObject(engine::Node* node, float period);
  // A Bezier arc from `from` over a hump 700 above to just beyond `to`.
  static engine::Action* moveWithParabola(engine::Node* sprite, engine::Vec2 from, engine::Vec2 to, float d);

  template <class T, class U>
  static engine::Action* moveObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*), float d,
                                    engine::Vec2 from, engine::Vec2 by) {
    return moveObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), d, from,
                      by);
  }
  template <class T, class U>
  static engine::Action* swingObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*), float d,
                                     engine::Vec2 from, engine::Vec2 by) {
    return swingObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), d, from,
                       by);
  }
  template <class T, class U>
  static engine::Action* moveToObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*), float d,
                                      engine::Vec2 from, engine::Vec2 to) {
    return moveToObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), d, from,
                        to);
  }
  template <class T, class U>
  static engine::Action* moveToObject2(T* target, engine::Node* node, void (U::*selector)(engine::Node*, void*),
                                       void* data, float d, engine::Vec2 from, engine::Vec2 to) {
    return moveToObject2(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeDataCallbackFn>(selector),
                         data, d, from, to);
  }
  template <class T, class U>
  static engine::Action* scaleObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*), float d,
                                     float from, float to) {
    return scaleObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), d, from,
                       to);
  }
  template <class T, class U>
  static engine::Action* setScaleYObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*), float d,
                                         float from, float to) {
    return setScaleYObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), d,
                           from, to);
  }
  template <class T, class U>
  static engine::Action* jumpObject(T* target, engine::Node* node, void (U::*selector)(engine::Node*),
                                    engine::Vec2 from, engine::Vec2 by) {
    return jumpObject(static_cast<engine::Ref*>(target), node, static_cast<engine::NodeCallbackFn>(selector), from, by);
  }

  // --- Named frame animations -----------------------------------------------
  // The animation of that name from the animation manager, repeated forever
  // (or `times` times), with the action's tag set. Not run. Null (logged)
  // when there is no such animation: callers run nothing then.
  static engine::Action* createLoopingAnimation(const std::string& name, int tag);
  static engine::Action* createRepeatedAnimation(const std::string& name, int tag, unsigned times);

  // --- Tutorial pointers and bubbles ----------------------------------------
  // The bobbing hand pointer ("game_hand.png") at (x, y).
  static engine::Sprite* handMove(engine::Node* parent, float x, float y, int z, int tag);
  // The animated hand (tag) with its glow behind it (z - 1, tag * 10).
  static engine::Sprite* handMove2(engine::Node* parent, float x, float y, int z, int tag);
  // The speech bubble with tutorial text `textIndex`; it grows in while
  // sliding by (±120, -20). Returns the bubble.
  static engine::Sprite* dialogScale(engine::Node* parent, float x, float y, int z, int tag, int textIndex, bool flip);
  // The bitmap font a bubble draws tutorial text `textIndex` in (the hail's
  // line has a font of its own).
  static const char* guideBubbleFont(int textIndex);

  // --- Sounds ---------------------------------------------------------------
  // The strike sound of weapon 0..10; nothing for any other id.
  static void playWeaponEffect(int weaponId);
  // A monster's sound by its kind (1-based); a boss's by its boss kind 1..8.
  static void playMonsterEffect(int kind, bool isBoss);

  // The source of dropChanceTable: level, then seven chances in percent in
  // the columns trap, bomb, spikes, lightning, rain of fire, hail, potion.
  static const double dropChanceSourceTable[kPassCount][quvora::kPropKindCount];

  std::string tipText;
  int tipKind = -1;
  int tipParam = 0;
  int selectedPropId = 0;
  float musicVolume = 1.0f;
  float effectVolume = 1.0f;
  int musicState = 0;
  int effectState = 0;
  float monsterSpriteSize = 67.0f;
  float bossSpriteSize = 127.0f;
  float topBarHeight = 60.0f;
  engine::Size winSize;
  engine::Size weaponFrameSize{200, 200};
  int tileSize = quvora::kTileSize;
  int hudCellSize = 67;
  int guideStep = -1;  // no tutorial step yet
  bool lowSpecDevice = false;
  PassInfo* passInfos = nullptr;
  WeaponInfo* weaponInfos = nullptr;
  ScoreInfo* scoreInfos = nullptr;
  engine::Vec2 tollgateBoomPoints[6];
  engine::Vec2 flamePoints[4];
  engine::Vec2 chartScorePos;
  engine::Vec2 chartDatePos;
  float chartRowHeight = 56.0f;
  engine::Vec2 goldScatter[6];
  int dropChanceTable[kPassCount][7] = {};
  engine::Rgba maskColor{0, 0, 0, 128};
  int gameFirst = 0;

 private:
  friend class Singleton<Global>;
  Global();
};

}  // namespace quvora
