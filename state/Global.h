// The process-wide state the screens and the battle rules share besides the
// Game record: the next message box's request, sound-setting mirrors, layout
// constants, the tutorial step, the record tables, the prop-drop table, the
// dim-layer colour and the name and text tables.
#pragma once

#include <string>

#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "framework/Singleton.h"
#include "state/Records.h"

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

  // The source of dropChanceTable: level, then seven chances in percent in
  // the columns trap, bomb, spikes, lightning, rain of fire, hail, potion.
  static const double dropChanceSourceTable[kPassCount][8];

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
  int tileSize = 60;
  int hudCellSize = 67;
  int guideStep = 0;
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
