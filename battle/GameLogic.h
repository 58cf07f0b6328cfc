// The node that owns the whole state of one battle and advances it once per
// frame. The battle layer creates it with new after the map is loaded, hands
// it the map's entrance list (setEntryArray) and adds it at z 1; everything
// else reaches it through Game::gameLayer.
//
// The frame update runs its steps in a fixed order (see update()). The rules
// it calls (waves, monsters, combat, props, spells, HUD, vegetables, talk,
// tutorial, end of battle) are members of this class, each defined beside the
// rules it belongs to.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "battle/EnInfo.h"
#include "battle/Enemy.h"
#include "battle/GameMap.h"
#include "battle/Prop.h"
#include "battle/RetainedArray.h"
#include "battle/TutorialSteps.h"
#include "engine/actions/action.h"
#include "engine/base/geometry.h"
#include "engine/scene/node.h"
#include "framework/qvMenuHost.h"
#include "framework/qvTexts.h"

namespace engine {
class MenuItem;
class Sprite;
class SpriteBatch;
}  // namespace engine

namespace quvora {

class GameLogic : public engine::Node {
 public:
  // The entries of the running wave or round, in spawn order.
  class Wave : public engine::Ref {
   public:
    Wave();
    ~Wave() override;
    engine::RefPtr<RetainedArray<EnInfo>> entries;
  };

  // Tags of GameLogic's own children.
  static constexpr int kTagPlotBadge = 750;  // 750..752
  static constexpr int kTagCountdownDim = 6666;
  static constexpr int kTagPropBarMenu = 11000;
  static constexpr int kTagCountdown = 13000;

  GameLogic();
  ~GameLogic() override;

  bool init() override;
  void update(float dt) override;
  // The scene going (any of its buttons, the process ending): the drops
  // still flying are paid first.
  void onExit() override;
  // Every coin and prop drop still under way pays at once; one flush.
  void payDropsInFlight();
  // Empties enemyArray and the wave's entries (each only when not empty).
  void deleteArrayOfObject();
  // Retains the map's entrance list (released, and emptied, with the node).
  void setEntryArray(RetainedArray<Entry>* entries);

  // --- Waves and spawning ---------------------------------------------------
  void initStoryMonster();
  void initLessMonster();
  void randCreateEntry(float scale);
  void waveMonsterback();
  // The boss banners' steps: arrived, swung, gone (spawning starts).
  void bossArriveCallback(engine::Node* node);
  void bossLeaveCallback(engine::Node* node);
  void bossLeaveCallback2(engine::Node* node);
  // Stops the action tagged 1 on the node.
  void createMonster(engine::Node* node);
  // The level-1 wave-3 demonstration (banner and props).
  void showWaveDemonstration();

  // --- Monsters -------------------------------------------------------------
  void setEnemyPath();
  void enemyMove(float dt);
  // Whether, with the walls as they stand, every live monster still has a
  // way to where it is going: the garden, or an entrance for a carrier. A
  // roadblock that would take one away is refused.
  bool monstersKeepTheirWays();

  // --- End of battle --------------------------------------------------------
  void removeEnemy();
  int isEndGame();
  void storyModelSucc();
  void storyModelFail();

  // --- Prop bar --------------------------------------------------------------
  void drawProp();
  void useProp(int kind);
  void purchaseProp();

  // --- Ground props ----------------------------------------------------------
  void drawBarrier();
  // Marks the entrance cells and the block round the garden in the map's grids.
  void initArray();
  void removeProp();

  // --- Spells ----------------------------------------------------------------
  void drawWOfH(float dt);
  void rainOfFireAnimate(char* unused);
  void hailAnimate(char* unused);
  void hailEffect(float dt);

  // --- Tutorial --------------------------------------------------------------
  // The battle's moments as the tutorial's table sees them: each asks the row
  // of the step now (battle/TutorialSteps.cpp) what the moment does.
  // A story wave starts (the roadblock lesson of level 1's wave 2).
  void guideRoadblockStep();
  // A frame of the running battle after the rage gauge has grown (the rage
  // lesson of level 1's wave 1).
  void guideRageStep();
  // A monster has spawned (the strike, hail and rain-of-fire lessons).
  void guideSpawnStep();

  // --- Combat ----------------------------------------------------------------
  void weaponAnimate(float dt);
  void drawEnemyBlood(float dt);
  void weaponEffect(float dt);

  // --- Weapons ---------------------------------------------------------------
  void purchaseWeapon();
  void tryWeapon(float dt);
  // The trial box itself, over the stopped battle (tryWeapon decides when).
  void showTrialBox();

  // --- HUD -------------------------------------------------------------------
  void drawLAndRFrame();
  void drawTopFrame();
  void drawMenuAndPause();
  void drawForceSys();
  void drawFireSys(float dt);
  void drawPropDigtal();
  void drawTopFrameInfo();
  // The prop bar's menu (child 11000) touch on / off.
  void enableMenu();
  void disEnableMenu();

  // --- Vegetables and plots --------------------------------------------------
  void drawVegetableAnimate();
  void vegetableAnimate();
  void drawVetableDifferent();
  void decide_ve();
  void drawVeFigure();
  void deleteVegetable();
  void drawVeIcon();
  // The vegetable pictures after a theft.
  void decide_vegetable();

  // --- Talk bubbles ----------------------------------------------------------
  void showTalk(float dt);

  // --- Fields, in the order the battle's rules know them --------------------
  engine::SpriteBatch* propBatch = nullptr;
  engine::SpriteBatch* forceFireBatch = nullptr;  // not made on a low-spec device
  engine::SpriteBatch* flameBatch = nullptr;
  engine::SpriteBatch* flame2Batch = nullptr;
  engine::SpriteBatch* weaponBatch = nullptr;
  engine::Sprite* weaponIcon = nullptr;
  engine::Sprite* mallButton = nullptr;
  engine::Sprite* menuButton = nullptr;
  engine::Sprite* pauseButton = nullptr;
  engine::Sprite* rageBar = nullptr;  // made when the countdown ends
  engine::Sprite* barrierUp = nullptr;
  engine::Sprite* barrierDown = nullptr;
  engine::Sprite* descPanel = nullptr;
  engine::Size rageBarSize;
  engine::RefPtr<Wave> wave;
  engine::RefPtr<Prop> currentProp;  // a placement not shown yet
  engine::RefPtr<RetainedArray<Entry>> entryArray;
  engine::RefPtr<RetainedArray<Enemy>> enemyArray;
  bool countdownRunning = true;
  bool pathsDirty = false;
  bool hailRunning = false;
  bool lightningRunning = false;
  bool isStopped = false;
  bool savedStopped = false;
  bool spawnEnabled = false;
  bool rainDamageDone = false;
  float fullPlotIdleTimer = 0;
  float halfPlotIdleTimer = 0;
  float countdownTimer = 0;
  float spawnTimer = 0;
  float swingTimer = 0;
  int countdownStep = 0;
  int plotCounts[3] = {2, 2, 2};
  int plotKeptCounts[3] = {2, 2, 2};
  engine::Vec2 plotPoints[3];
  engine::Vec2 plotBadgePoint;
  int areaHitCount = 0;
  int areaHitMax = 0;
  int selectedProp = -1;
  int spawnIndex = 0;
  int entrySpawned = 0;
  int vegetablesLeft = 6;
  int waveSpawned = 0;
  int swingFrame = 0;
  int endlessEntranceCount = 0;
  int endlessEntrances[4] = {};
  engine::Sprite* fullRageSprite = nullptr;
  int fullRageFrame = 0;
  float fullRageTimer = 0;
  engine::Size forceFireSize;
  int areaHitList[12] = {};
  int flameFrames[4] = {};
  float flameTimers[4] = {};
  float rageGauge = 0;
  float rageMax = 12.0f;
  float waveState = 0;  // 0 start the next wave, 1 lost, 10 a wave is running
  float rageThresholds[6] = {0.2f, 1, 2, 4, 4, 4};
  engine::Vec2 propButtonPoints[quvora::kPropKindCount];
  engine::RefPtr<RetainedArray<Prop>> propArray;
  int plotOrder[3] = {0, 1, 2};
  int plotsLeft = 3;
  int rageLevel = 0;
  int spawnDueIndex = 0;
  bool hailFreezeDone = false;
  float rainFrameTimer = 0;
  float hailFrameTimer = 0;
  float spellElapsed = 0;  // one counter serves hail and rain of fire
  bool rainRunning = false;
  float monsterTalkTimer = 0;
  float monsterTalkInterval = 0;
  int monsterTalkCount = 0;
  int monsterTalkMax = 0;
  float vegetableTalkTimer = 0;
  float vegetableTalkInterval = 0;
  int vegetableTalkCount = 0;
  int vegetableTalkMax = 0;
  float vegetableTalkAge = 0;
  float trialTimer = 0;
  bool trialShown = false;

  // --- Weapons, battle HUD and combat: the strike and its effects, the
  // better-weapon offer and the level-1 trial, the HUD's frames, numbers,
  // gauge, flames and buttons ---------------------------------------------
  // A tap on the map without a selected prop (the battle touch calls it):
  // marks the first live monster whose body box grown by 30 px holds the
  // point, starts its weapon's effect and swings the weapon at the point.
  // Nothing while stopped or while a swing runs. Returns the struck monster.
  Enemy* strikeAt(engine::Vec2 point);
  // Damage under the rage gauge; true when the monster's hit points are 0
  // or below.
  bool enemyBloodVar(Enemy* monster);
  void forceEffect(Enemy* monster, int level);
  void rangeHurt(Enemy* tapped);
  void duntAndDJEffect();
  void dropBloodEffect(Enemy* monster);
  void dropBloodCallback(engine::Node* node);
  void hitEffectCallback(engine::Node* node);
  void actionDuntCallback(engine::Node* node);
  void actionDJCallback(engine::Node* node);
  // Runs the action on the node, then callback(node) on the target.
  static void runActionThenCall(engine::Ref* target, engine::Node* node, engine::NodeCallbackFn callback,
                                engine::FiniteTimeAction* action);
  // The damage of a landing with that weapon and gauge, the gauge it leaves
  // and its rage level (-1: below 0.2, nothing happens).
  struct RageHit {
    int damage;
    float gaugeLeft;
    int level;
  };
  RageHit rageHit(int weaponId, float gauge) const;
  // One status tick of an effect (7 bleeding .. 10 smash) under the weapon
  // held now and the last rage level.
  int statusDamage(int effect) const;

  void decide_weapon();
  void replaceWeapon(engine::Node* node);
  // The trial box's OK button.
  void trialMenuCallback(engine::Ref* sender);
  // The HUD icon and the swing sheet follow the held weapon.
  void refreshWeapon();
  // The trial box's tag and the help pointer's.
  static constexpr int kTagTrialBox = 3333;
  static constexpr int kTagHelpPointer = 6667;

  void showDesc();
  void drawPause();
  // The gold and wave or round digits (drawTopFrameInfo's work).
  void drawTopFrameNumbers();
  void drawFlame(engine::SpriteBatch* batch, float dt, int index);
  // The HUD's buttons under a tap (the battle touch calls them, in this
  // order, with the same point; each acts when its node's box holds it).
  bool hudMenuTap(engine::Vec2 point);   // the pause dialog
  bool hudPauseTap(engine::Vec2 point);  // the in-place pause toggle
  bool hudMallTap(engine::Vec2 point);   // the weapon icon or the mall button
  void hudTouch(engine::Vec2 point);
  // The mall over the battle (opener code 1).
  void openMall();
  static constexpr int kTagGaugeGlass = 7000;
  static constexpr int kTagGold = 2000;
  static constexpr int kTagRound = 2100;
  static constexpr int kTagWave = 2200;
  static constexpr int kTagPausePicture = 2200;  // on the battle layer
  // The battle under a mall opened from its HUD (code 1).
  // Registered under code 1 by drawMenuAndPause, for as long as the node
  // lives: the mall's close resumes the battle through it.
  class MallHost : public quvora::qvMenuHost {
   public:
    explicit MallHost(GameLogic* logic) : logic_(logic) {}
    ~MallHost() override { quvora::qvMenuHost::unsetForCode(1, this); }
    void enableMenu() override;
    void disEnableMenu() override;

   private:
    GameLogic* logic_;
  };
  MallHost mallHost{this};

  // A test's or a tool's view of the frame: each rule the update calls reports
  // its name here before it runs (null: nobody listens).
  using StepObserver = void (*)(const char* step, void* context);
  static void setStepObserver(StepObserver observer, void* context);

  // --- Stopping the battle under a cover -------------------------------------
  // Everything that covers the battle stops it with stopBattle and gives it
  // back with resumeBattle, naming its kind: the pause dialog, the message
  // boxes and the unlock boxes (the background hook opens the dialog) are
  // boxes; the mall opened from the HUD, the level-1 trial box and the
  // tutorial's lessons have their own kinds. Covers nest and close in any
  // order; each says what it leaves on beneath it, and the battle takes only
  // the input that every cover still up leaves on. The first cover that
  // stops it keeps isStopped in savedStopped; it comes back when no such
  // cover is left. While the start countdown runs the input stays off: the
  // countdown switches it on when it ends, and only when nothing covers the
  // battle.
  enum class Cover { kBox, kMall, kTrial, kLesson };
  struct CoverInput {
    bool battleTouch = false;  // the battle layer's touch
    bool propBar = false;      // the prop bar's touch
    bool pausesNode = false;   // the node's scheduler and actions held
    bool stops = true;         // isStopped set
  };
  static CoverInput coverInput(Cover cover);
  void stopBattle(Cover cover = Cover::kBox);
  // Takes away the newest cover of that kind. With none up at all (a stop
  // made by hand) isStopped comes back from savedStopped.
  void resumeBattle(Cover cover = Cover::kBox);
  // A lesson: up with what it leaves on, or changed to it between its steps;
  // endLesson takes it away.
  void holdForLesson(CoverInput input);
  void endLesson();
  // The covers up now that are not lessons (the background hook leaves the
  // battle alone under them).
  int boxCovers() const;
  // The covers standing over the battle now.
  int stopDepth = 0;

 private:
  struct CoverEntry {
    Cover kind;
    CoverInput input;
  };
  std::vector<CoverEntry> covers_;
  bool coverPausedNode_ = false;
  bool coverStopped_ = false;  // a cover up now set isStopped
  void pushCover(Cover kind, CoverInput input);
  void applyCovers();

  static void noteStep(const char* step);
  void updateCountdown(float dt);
  void finishCountdown();
  void startWave();
  void resetSpawnCounters();
  void loseBattle();
  void updateSpawning(float dt);
  void updateFallingSpells(float dt);

  // --- Talk bubbles and the story tutorial -----------------------------------
 public:
  static constexpr int kTagVegetableTalk = 88888;
  static constexpr int kTagMonsterTalk = 100000;  // + Enemy::talkIndex
  static int monsterTalkTag(const Enemy* e) { return kTagMonsterTalk + e->talkIndex; }
  static constexpr int kVegetableHintCount = 8;
  static constexpr int kVegetableCryCount = 2;
  static constexpr int kMonsterApproachCount = 8;
  static constexpr int kMonsterCarryCount = 3;
  static constexpr const char* const (&vegetableHintTexts)[kVegetableHintCount] = quvora::texts::kVegetableHints;
  static constexpr const char* const (&vegetableCryTexts)[kVegetableCryCount] = quvora::texts::kVegetableCries;
  static constexpr const char* const (&monsterApproachTexts)[kMonsterApproachCount] = quvora::texts::kMonsterApproach;
  static constexpr const char* const (&monsterCarryTexts)[kMonsterCarryCount] = quvora::texts::kMonsterCarry;

  // At most one monster line: the first live monster in spawn order that has
  // not talked and passes a 1-in-5 draw.
  void monster_talk();
  // At most one vegetable line (1 in 3): a hint while all six vegetables
  // are there, a cry once one is gone.
  void vegetable_talk();
  void monster_talk_remove(float dt);
  void vegetable_talk_remove(float dt);
  // One bubble on `parent` at z 4: grows in while moving by `offset`.
  engine::Sprite* talk(engine::Node* parent, const char* text, int tag, engine::Vec2 position, engine::Vec2 offset);

  static constexpr int kTagGuideDim = 6666;
  static constexpr int kTagGuideBubble = 6668;
  static constexpr int kTagGuideIcon = 6669;
  static constexpr int kTagGuideMask = 6777;
  static constexpr int kTagGuideHand = 70001;
  static constexpr int kTagRoadblockHint = 30084;  // the placement hint of tile (8, 4)
  static constexpr int kTagHailCover = 77781;
  static constexpr int kTagHailLock = 77771;

  // The end of a story wave: isEndGame calls it at every story wave end,
  // before the wave number grows.
  void guideWaveEndStep();
  // A press on the prop bar: propSelectedDone calls it after the press has
  // selected the prop and shown its hints, and before a spell starts.
  void guidePropPressed(int kind);
  // The step now lets every prop through the prop bar's locks.
  static bool guideOpensLocks();
  // The touch gate. The battle layer's touch-began handler asks it first on
  // every touch, with the point in screen coordinates: true hands the point
  // on to the battle touch (gameTouch), false means the tutorial kept it.
  bool guideTouch(engine::Vec2 point);
  // A test or a tool that plays the first level for its waves alone turns
  // the tutorial off: no step is set and every touch goes to the battle.
  static void setTutorialEnabled(bool on);
  static bool tutorialEnabled();

 private:
  void addGuideDim(int z);
  bool addGuideBubble(engine::Vec2 at, int z, int textIndex, bool flip);
  void addGuideHand(engine::Vec2 at, int z);
  void addGuideMask(engine::Vec2 at, int z);
  void addGuideIcon(int cell, float scale, engine::Vec2 at, int z);
  void removeGuideNodes(std::initializer_list<int> tags);
  bool guideBubbleHit(engine::Vec2 point) const;
  engine::MenuItem* propBarItem(int kind) const;
  // Every item of the prop bar disabled but the one of `kind` (-1: all on).
  void enablePropItemsOnly(int kind);
  bool guideStrikeFirst(engine::Vec2 point);
  // A lesson's prop, raised to 1 for its battle only.
  void giftForLesson(int kind);
  // The interpreter of the tutorial's rows (battle/LogicTutorial.cpp).
  // The lessons of this battle's level while the tutorial plays, else null.
  const quvora::TutorialLevel* lessonHere() const;
  bool momentNow(const quvora::TutorialMoment& moment, quvora::TutorialCue cue) const;
  // A battle moment: the step that begins at it whatever the step before,
  // else the leave of the step now when the moment is what leaves it.
  // `hook` is the update step noted when the moment does something.
  void guideCue(quvora::TutorialCue cue, const char* hook, int kind = -1);
  // Whether the step's monster, prop button, tile and hint are there.
  bool stepCanShow(const quvora::TutorialStep& row);
  void beginStep(const quvora::TutorialLevel& lesson, const quvora::TutorialStep& row);
  void leaveStep(const quvora::TutorialLevel& lesson, const quvora::TutorialStep& row);
  // What the step before showed goes, and step `number` begins.
  void goToStep(const quvora::TutorialLevel& lesson, int number);
  bool touchLeaves(const quvora::TutorialStep& row, engine::Vec2 point);
  void liftAboveDim(quvora::TutorialAbove above, bool up);
  unsigned lessonGifts_ = 0;

 public:
  // The lessons' gifts left unspent go with their battle (the node's end).
  void takeBackLessonGifts();

 public:
  // --- Battle touch, vegetables and plots, coin and prop drops, end of battle
  static constexpr int kTagPlot = 700;        // 700..702, the plot pictures
  static constexpr int kTagBossGold = 10101;  // the endless boss's gold panel
  static constexpr int kTagHintHand = 6667;   // the help offer's pointer
  static constexpr int kTagHintGlow = 66670;  // and its glow
  // By prop kind: the level (0-based record) whose opening allows drops of it.
  static const int propDropGateTable[quvora::kPropKindCount];
  // The prop bar slot of a prop kind (trap 2, spikes 1, bomb 0, potion 7,
  // hail 6, rain of fire 4, lightning 5; the roadblock is never dropped: -1).
  static int propBarSlot(int kind);
  // The plot sheet ("..._vegetable.png", 5 x 3) and the carried vegetable's
  // sheet ("..._sve.png", 2 x 3) of the running battle's season.
  static const char* vegetableSheet();
  static const char* carriedVegetableSheet();
  // Idle animation end: the plots become still pictures again.
  void drawStaticPic(engine::Node* node);
  // A vegetable flown home from its killed carrier lands on plot (intptr_t) data.
  void veMoveCallback(engine::Node* node, void* plot);
  // Removes the endless boss's gold panel (tag 10101) when present.
  void removebossgold();
  // The level's best stars from the vegetables left.
  void playerGetGold();
  // The endless round's score: 100 + 20 a kill + 200 a boss.
  void compute_integral();
  // The running endless score into the top five, with today's date, saved.
  void saveScore();
  // Spawns the running wave or round brings in all.
  int expectedWaveSpawns() const;
  // The first prop-drop slot a roll falls into among `slots`, or -1.
  static int dropSlotForRoll(const int* thresholds, int slots, int roll);

  // --- Prop bar, ground props and spells: the rest of their rules ----------
 public:
  static constexpr int kTagSelectMarker = 59999;
  static constexpr int kTagRefusalMarker = 3999;
  static constexpr int kTagPlaceHint = 30000;  // + 10 x column + row
  static constexpr int kTagLockMessage = 2200;
  static constexpr int kTagPropCover = 77780;  // + row from the top
  static constexpr int kTagPropLock = 77770;   // + row from the top
  static constexpr int kTagPropBarDim = 77777;
  static constexpr int kTagIce = 800;
  static constexpr int kTagLightning = 60000;  // + index in enemyArray
  static constexpr int kTagDemoIcon = 3200;    // 3200..3208
  static constexpr int kTagDemoProp = 3300;    // 3300..3308

  // Unit price in gold of prop kind 0..7 (0 for any other).
  static int propPrice(int kind);
  // Whether story level u (0: always) has been passed.
  static bool levelPassed(int u);

  // A press on the prop bar; the sender's tag is the kind.
  void propSelectedDone(engine::Ref* sender);
  // The same press, by kind.
  void pressProp(int kind);
  // The hints on every cell where the selected ground prop may go.
  void propTipInfo();
  // Whether a roadblock on the cell leaves every entrance a path to the
  // garden and every live monster its way (false also for entrances, the
  // garden block, walls and taken cells).
  bool roadblockFits(int x, int y);
  // Drops the selection: markers and hints go, selectedProp -1.
  void clearPropSelection();
  // The lock message for level u, then removeTipInfo.
  void showLockMessage(int u);
  void removeTipInfo(engine::Node* node);
  // The refusal marker on a tile for 0.3 s (the battle touch).
  void drawNoSelected(engine::Vec2 tile);
  void noSelected(float dt);

  // Placement of the selected ground prop on a cell (the battle touch calls
  // initProp, then drawPropInMap with the cell's centre).
  void initProp(engine::Vec2 tile);
  void drawPropInMap(engine::Vec2 point);
  void drawPropInMapUnvsible(engine::Vec2 point, int tag);
  // The level-1 demonstration: one falling prop onto a cell.
  void drawPropSpriteInMap(engine::Vec2 tile, int kind, int tag);
  void drawPropInMapCallback();
  void waveMonsterback2();
  void bombBCallback(engine::Node* node);
  void boomCallback(engine::Node* node);
  // The rectangle (origin, w, h) holds the point, edges included.
  static bool isInScope(engine::Vec2 point, engine::Vec2 origin, float w, float h);

  // Spells.
  void startHail();
  void startRainOfFire();
  // Every living monster without a mark gets one.
  void markLightning();
  void hailCallback(engine::Node* stone);
  void rainOfFireCallback(engine::Node* fireball);
  void rainOfFireEffect();
  void wrathOfHeavenEffect(Enemy* enemy);

 private:
  void addSelectionMarker(int kind);
  // Count - 1, saved.
  void spendProp(int kind);
  void buyPropWithGold(int kind);
  void showPlacedProp(engine::Vec2 point, int tag, bool demonstration);
  void dropDemonstrationIcon(engine::Vec2 tile, int kind, int tag, bool last);
};

}  // namespace quvora
