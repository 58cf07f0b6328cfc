#include "battle_scene/GameMenu.h"

#include "battle/GameLogic.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameScene.h"
#include "engine/base/log.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/audio_engine.h"
#include "engine/scene/sprite.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvScreens.h"
#include "state/Global.h"
#include "state/Records.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr float kSlideSeconds = 0.2f;
constexpr int kScoreRecords = quvora::kChartRows;

void setChildTouch(engine::Node* node, int tag, bool on) {
  if (!node) return;
  if (auto* layer = dynamic_cast<engine::Layer*>(node->childWithTag(tag))) layer->setTouchEnabled(on);
}

}  // namespace

GameMenu::GameMenu() {
  if (game) game->gameMenu = this;
  quvora::qvMenuHost::setForCode(kMallCode, this);
}

GameMenu::~GameMenu() {
  if (game) Game::unregister(game->gameMenu, this);
  quvora::qvMenuHost::unsetForCode(kMallCode, this);
}

GameMenu* GameMenu::create() { return engine::createWithInit(new GameMenu()); }

bool GameMenu::init() {
  if (!qvLayer::init()) return false;
  engine::Sprite* window = createViewImageSprite("tipWindow.png");
  window->setAnchorPoint(Vec2(0.5f, 0.5f));
  window->setPosition(Vec2(400, 240));
  addChild(window, 0);
  drawMenu();
  return true;
}

void GameMenu::drawMenu() {
  const float h = Global::instance()->winSize.height;
  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  addChild(menu, 0, kTagMenu);
  engine::Texture* white = quvora::loadViewImage("game_btn_white.png");
  engine::Texture* small = quvora::loadViewImage("game_setAndMall_btn.png");
  // One row for each button: tag, sheet, grid and cell. At a window height of 480 the three white
  // buttons land at y 300, 240 and 180, centred on the window image at y 240.
  struct Button {
    int tag;
    engine::Texture* sheet;
    int cols, rows, cell;
    Vec2 pos;
  } const buttons[] = {
      {kRestart, white, 1, 3, 0, Vec2(400, h - 180)}, {kLeave, white, 1, 3, 1, Vec2(400, h - 240)},
      {kResume, white, 1, 3, 2, Vec2(400, h - 300)},  {kMall, small, 2, 1, 0, Vec2(285, 240)},
      {kSound, small, 2, 1, 1, Vec2(520, 240)},
  };
  for (const Button& b : buttons) {
    engine::TwoImageMenuItem* item =
        createSheetMenuItem(this, &GameMenu::menuCallback, b.tag, b.sheet, b.cols, b.rows, b.cell, -1);
    // A button without its picture is logged and skipped, so the others still get placed.
    if (!item) {
      engine::log("pause dialog: no image for button %d", b.tag);
      continue;
    }
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(b.pos);
    menu->addChild(item);
  }
}

void GameMenu::enableMenu() { setChildTouch(this, kTagMenu, true); }

void GameMenu::disEnableMenu() { setChildTouch(this, kTagMenu, false); }

// The buttons stay off here; swingCallback, handed over as the end of the swing, is what turns
// them on.
void GameMenu::popBoxCallback(engine::Node*) {
  Global::swingObject(this, this, &GameMenu::swingCallback, kSlideSeconds, Vec2(0, 0), Vec2(0, -10));
}

void GameMenu::swingCallback(engine::Node*) { enableMenu(); }

void GameMenu::musicCallBack(engine::Node* panel) { setChildTouch(panel, kTagMenu, true); }

void GameMenu::menuCallback(engine::Ref* sender) {
  engine::AudioEngine::instance().playEffect(kButtonSound);
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || !game) return;
  GameLayer* layer = game->gameLayer;
  GameLogic* logic = layer ? layer->gameLogic : nullptr;
  Global* global = Global::instance();
  const float h = global->winSize.height;

  switch (item->getTag()) {
    case kResume:
      game->battleActive = true;
      if (layer) Global::removeMask(layer, GameLayer::kTagDim);
      disEnableMenu();
      if (logic) {
        logic->resumeBattle();
      } else if (layer) {
        layer->setTouchEnabled(true);
      }
      removeFromParent(true);
      break;
    case kRestart:
    case kLeave: {
      const bool restart = item->getTag() == kRestart;
      if (restart) global->guideStep = -1;
      if (layer) Global::removeMask(layer, GameLayer::kTagDim);
      if (!restart) game->inBattle = 0;
      disEnableMenu();
      if (logic) logic->removeAllTimers();
      // This dialog, its menu and the item stay alive until the callback
      // returns (the menu holds them); the scene is held here, since
      // removing its children takes this dialog's parent away.
      engine::RefPtr<GameScene> scene(layer ? dynamic_cast<GameScene*>(layer->getParent()) : nullptr);
      if (scene) {
        scene->keepTextures = restart ? 1 : 0;
        scene->removeAllChildren(true);
      }
      const bool endless = game->gameMode == 1;
      quvora::qvScene* next = nullptr;
      if (restart) {
        if (endless) {
          if (global->scoreInfos)
            for (int i = 0; i < kScoreRecords; ++i) global->scoreInfos[i].finished = 1;
          game->gameMode = 1;
          game->level = 1;
          game->score = 0;
        }
        next = GameScene::create();
      } else {
        next = quvora::qvScreens::create<quvora::qvScene>(endless ? "EntryScene" : "TollScene");
      }
      if (next) {
        game->relpaceScene(scene.get(), next);
      } else {
        engine::log(engine::LogLevel::kError, "pause dialog: no screen to go on to");
      }
      break;
    }
    case kMall: {
      disEnableMenu();
      game->screenId = kMallCode;
      if (engine::Node* mall = quvora::qvScreens::createNode("Mall", {.level = game->level, .code = kMallCode})) {
        addChild(mall, 2);
      } else {
        enableMenu();  // nothing opened: the dialog stays usable
      }
      break;
    }
    case kSound: {
      disEnableMenu();
      game->screenId = 1;
      engine::Node* panel = quvora::qvScreens::createNode("Music", {.level = game->level, .code = 1});
      if (!panel) {
        enableMenu();
        break;
      }
      setChildTouch(panel, kTagMenu, false);
      Global::moveToObject(this, panel, &GameMenu::musicCallBack, kSlideSeconds, Vec2(0, h), Vec2(0, 0));
      addChild(panel, 2);
      break;
    }
    default:
      break;
  }
}

}  // namespace quvora
