// The game's stage and its play-state record, shared by every subsystem. There
// is one Game, reached through the global `game` or Game::getInstance().
//
// Screen references are not owned: each screen stores itself when it is built
// and clears the field in its destructor when the field still names it
// (Game::unregister), so readers check for null.
#pragma once

#include <functional>

#include "engine/scene/sprite.h"
#include "framework/GameConstants.h"
#include "framework/qvStage.h"

namespace quvora {

class GameMap;
class EntryLayer;
class GameLayer;
class GameSOfFScene;
class Weapon;
class WeaponPage;
class PropPage;
class SelectWeapon;
class Tollgate;
class StroyLayer;
class TipLayerSingle;
class GameMenu;

class Game : public quvora::qvStage {
 public:
  Game();
  ~Game() override;

  static Game* getInstance();
  // A new autoreleased sprite without a texture: a carrier for frame animations.
  static engine::Sprite* create();

  // The root scene with the first screen (the logo screen) in it.
  engine::Scene* initScene() override;
  // The first screen's factory; the application installs the logo screen's.
  using ScreenFactory = std::function<quvora::qvScene*()>;
  static void setFirstScreenFactory(ScreenFactory factory);

  // Game::weapon owns its object: the previous one is released.
  template <class W>
  void setWeapon(W* w) {
    weaponOwner_ = w;
    weapon = w;
  }
  // Clears a screen registration when it still names `self`.
  template <class T>
  static void unregister(T*& field, const void* self) {
    if (field == self) field = nullptr;
  }

  GameMap* gameMap = nullptr;
  EntryLayer* entryLayer = nullptr;
  GameLayer* gameLayer = nullptr;
  GameSOfFScene* resultLayer = nullptr;
  Weapon* weapon = nullptr;  // held by weaponOwner_; set through setWeapon
  WeaponPage* weaponPage = nullptr;
  PropPage* propPage = nullptr;
  SelectWeapon* selectWeapon = nullptr;
  Tollgate* tollgate = nullptr;
  StroyLayer* stroyLayer = nullptr;
  TipLayerSingle* tipLayer = nullptr;
  int gameMode = 0;  // 0 story, 1 endless
  // The screen that opened a shared panel and gets control back. The mall's
  // codes: 0 season picker, 1 battle HUD, 2 main menu, 3 pause dialog, 4 result
  // overlay, 5 level grid. The music panel's: 2 main menu, 1 pause dialog.
  int screenId = 0;
  int battleResult = 0;  // 1 won, 2 lost
  int battleStatus = 0;  // 0 running, 1 won, 2 lost, 3 pause requested
  int weaponPageOrigin = 0;
  int weaponHintBlock = 0;
  int resultChoice = 0;
  int mallPageKind = 0;  // 0 weapons, 2 props
  int mallPage = 0;      // last mall page opened (0 weapons, 2 props); written only
  int weaponPageIndex = 0;
  int propPageIndex = 0;
  int seasonPage = 0;
  int waveNumber = 0;
  int level = 0;  // story 1..32 or endless round 1..100; 0 in the season picker after a back
  int starNum = 0;
  int levelBestStars = 0;
  bool weaponHintShown = false;
  bool firstEntry = false;
  bool firstEntryWeapon = false;
  bool firstEntryTollgate = false;
  int gold = 0;
  int score = 0;
  int propCount[quvora::kPropKindCount] = {};
  bool tollTip[10] = {};
  bool battleActive = false;
  int inBattle = 0;
  GameMenu* gameMenu = nullptr;
  bool newGuide[7] = {};
  bool unlockProp[quvora::kPropKindCount] = {};
  int channelKind = 0;  // 0 above 2000, 1 for 2000, 2 otherwise

  static int iCurrentDay;

 private:
  engine::RefPtr<engine::Ref> weaponOwner_;
};

extern Game* game;

}  // namespace quvora
