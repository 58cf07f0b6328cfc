#include "frontend/EntryLayer.h"

#include "battle_scene/GameScene.h"
#include "engine/actions/action.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/menu/menu.h"
#include "engine/platform/audio_engine.h"
#include "engine/platform/settings_store.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenu.h"
#include "framework/qvPluma.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "frontend/EntryScene.h"
#include "frontend/StartupState.h"
#include "state/Global.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

namespace {

constexpr const char* kButtonSound = "tone/btn.mp3";
constexpr const char* kMenuMusic = "tone/func.mp3";

// Group A is lights 0-3, B 4-6, C 7-10.
constexpr Vec2 kLights[EntryLayer::kLightCount] = {{102, 250}, {49, 159},  {382, 163}, {617, 226},
                                                   {142, 227}, {321, 108}, {632, 181}, {23, 314},
                                                   {56, 247},  {415, 117}, {662, 262}};

constexpr Vec2 kStoryFirstVisit{400, 52};
constexpr Vec2 kStoryLater{641, 52};
constexpr Vec2 kEndless{159, 52};
constexpr Vec2 kExit{10, 420};
constexpr float kTitleX = 72;
constexpr float kTitleTopGap = 5;
constexpr float kBreathFirstVisit = 0.8f;
constexpr float kBreathLater = 1.0f;

// Scales to (1.1, 1.0), then to (1.0, 1.1), `step` seconds each, forever.
engine::Action* breathing(float step) {
  return engine::RepeatForever::create(
      engine::Sequence::create({engine::ScaleTo::create(step, 1.1f, 1.0f), engine::ScaleTo::create(step, 1.0f, 1.1f)}));
}

engine::SettingsStore& store() { return engine::SettingsStore::instance(); }
engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

}  // namespace

EntryLayer::EntryLayer() {
  if (game) game->entryLayer = this;
  quvora::qvMenuHost::setForCode(kHostCode, this);
}

EntryLayer::~EntryLayer() {
  if (game) Game::unregister(game->entryLayer, this);
  quvora::qvMenuHost::unsetForCode(kHostCode, this);
}

EntryLayer* EntryLayer::create() { return engine::createWithInit(new EntryLayer()); }

bool EntryLayer::init() {
  if (!quvora::qvLayer::init()) return false;
  Global* global = Global::instance();
  const int kind = game ? game->channelKind : 0;
  // With no Game the kind counts as 0 and both loads run; kind 1 loads the state alone, and other
  // kinds load neither.
  if (kind == 0) loadStartupSettings();
  if (kind == 0 || kind == 1) loadStartupState();

  engine::Sprite* background = createViewImageSprite("main_bg.png");
  background->setAnchorPoint(Vec2(0, 0));
  background->setPosition(Vec2(0, 0));
  addChild(background, -1);

  engine::Texture* lightTexture = quvora::loadViewImage("modelBtn_light.png");
  // The index doubles as the tag, so the lights take tags 0 to 10 and the mode menu's 11 is the
  // next free one. A twelfth light would collide with it. Each light stays invisible until its
  // group first runs.
  for (int i = 0; i < kLightCount; ++i) {
    engine::Sprite* light = spriteOrPlaceholder(createWholeSprite(lightTexture));
    light->setOpacity(0);
    light->setVisible(false);
    light->setAnchorPoint(Vec2(0, 0));
    light->setPosition(kLights[i]);
    addChild(light, 1, i);
  }
  runLightGroup(0, 3, &EntryLayer::lightActioncallback);

  quvora::qvMenu* modes = quvora::qvMenu::create(-128);
  addChild(modes, 2, kTagModeMenu);

  engine::Texture* modeButtons = quvora::loadViewImage("modelBtn.png");
  const bool firstVisit = store().getBool("firstEntryScene", true);
  // The flag is cleared and written out as soon as it is read, so the next main menu, even in the
  // same run, gets the later layout with the endless button.
  if (firstVisit) {
    store().setBool("firstEntryScene", false);
    store().flush();
  }
  if (engine::MenuItem* story = createSheetMenuItem(this, &EntryLayer::menuCallback, kTagStory, modeButtons, 1, 2, 0)) {
    story->setAnchorPoint(Vec2(0.5f, 0.5f));
    story->setPosition(firstVisit ? kStoryFirstVisit : kStoryLater);
    modes->addChild(story, 0);
    story->runAction(breathing(firstVisit ? kBreathFirstVisit : kBreathLater));
  }
  if (!firstVisit) {
    if (engine::MenuItem* endless =
            createSheetMenuItem(this, &EntryLayer::menuCallback, kTagEndless, modeButtons, 1, 2, 1)) {
      endless->setAnchorPoint(Vec2(0.5f, 0.5f));
      endless->setPosition(kEndless);
      modes->addChild(endless, 0);
    }
  }

  engine::Sprite* title = createViewImageSprite("main_title.png");
  title->setAnchorPoint(Vec2(0, 0));
  // The anchor is the lower left corner, so the title's own height comes off as well: a window 480
  // high and a title 100 high give y = 480 - 100 - 5 = 375.
  title->setPosition(Vec2(kTitleX, global->winSize.height - title->getContentSize().height - kTitleTopGap));
  addChild(title, 1);

  if (engine::MenuItem* exit = createSheetMenuItem(this, &EntryLayer::menuCallback, kTagExit,
                                                   quvora::loadViewImage("mainbtn.png"), 7, 1, 0)) {
    exit->setAnchorPoint(Vec2(0, 0));
    exit->setPosition(kExit);
    modes->addChild(exit, 0);
  }

  drawMainMenu();
  drawMoreMenu();
  setTouchEnabled(false);
  return true;
}

void EntryLayer::registerWithTouchDispatcher() {
  engine::Director::instance().touchDispatcher().addTargetedHandler(this, this, 1, true);
}

void EntryLayer::onEnter() {
  quvora::qvLayer::onEnter();
  Global* global = Global::instance();
  // In both settings 0 means on: the music plays at musicState 0, and an effectState other than 0
  // sets the volume to 0.
  if (global->musicState == 0) audio().playBackgroundMusic(kMenuMusic, true);
  global->effectVolume = global->effectState != 0 ? 0.0f : 1.0f;
  audio().setEffectsVolume(global->effectVolume);
}

// --- Mode menu ------------------------------------------------------------------

void EntryLayer::menuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item || !game) return;
  switch (item->getTag()) {
    case kTagStory: {
      audio().stopBackgroundMusic();
      audio().playEffect(kButtonSound);
      noRespondBtn();
      game->level = 0;
      game->gameMode = 0;
      if (store().getInt("isfirstplay", 1) == 1) {
        // The very first story start skips the picker, the grid and the
        // weapon choice: level 1 at once.
        store().setInt("isfirstplay", 0);
        store().flush();
        game->level = 1;
        leaveFor(createBattleScreen(), "the first battle");
      } else {
        leaveFor(quvora::qvScreens::create<quvora::qvScene>("ModelScene"), "the season picker");
      }
      break;
    }
    case kTagEndless: {
      audio().playEffect(kButtonSound);
      audio().stopBackgroundMusic();
      noRespondBtn();
      game->gameMode = 1;
      game->level = 1;
      game->score = 0;
      // The run's saves write the whole top five: it must hold the stored
      // entries, not the empty table of a process that never opened the chart.
      readScoresForEndlessRun();
      leaveFor(createBattleScreen(), "the endless battle");
      break;
    }
    case kTagExit:
      audio().stopBackgroundMusic();
      audio().playEffect(kButtonSound);
      quvora::exitNow(true);
      break;
    case kTagDropDown:
      openMoreMenu();
      break;
    default:
      break;
  }
}

quvora::qvScene* EntryLayer::createBattleScreen() {
  const int level = game ? game->level : 1;
  if (quvora::qvScreens::has("LoadingScene"))
    return quvora::qvScreens::create<quvora::qvScene>("LoadingScene", {.level = level});
  engine::log("main menu: no loading screen installed; the battle starts without one");
  return GameScene::create();
}

void EntryLayer::leaveFor(quvora::qvScene* next, const char* what) {
  auto* own = dynamic_cast<quvora::qvScene*>(getParent());
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  if (!next || !stage) {
    engine::log(engine::LogLevel::kError, "main menu: %s could not be opened; staying on the main menu", what);
    respondBtn();
    if (Global::instance()->musicState == 0) audio().playBackgroundMusic(kMenuMusic, true);
    return;
  }
  stage->relpaceScene(own, next);
}

// --- Input switches -------------------------------------------------------------

void EntryLayer::switchInput(bool on) {
  // Kept for shake: a bounce that ends while a panel is open must not switch a menu on.
  inputOff_ = !on;
  setTouchEnabled(on);
  // While the drop-down slides, the end of its bounce decides which of its
  // menus comes on.
  const bool sliding = dropDown_ == DropDown::Opening || dropDown_ == DropDown::Closing;
  // Switching off always reaches both menus. Switching on while the column is still Opening skips
  // them, and shake turns the column's on at the end of the bounce.
  if (!on || !sliding)
    for (int tag : {kTagColumn, kTagToggle}) switchNodeMenu(tag, on);
  switchTouch(childWithTag(kTagModeMenu), on);
}

void EntryLayer::switchNodeMenu(int tag, bool on) {
  if (engine::Node* node = childWithTag(tag)) switchTouch(node->childWithTag(kTagNodeMenu), on);
}

void EntryLayer::noRespondBtn() { switchInput(false); }

void EntryLayer::respondBtn() { switchInput(true); }

// --- Light cycle ----------------------------------------------------------------

void EntryLayer::runLightGroup(int first, int last, void (EntryLayer::*next)()) {
  // The lights of a group run side by side for 0.4 + 0.4 s, and only the last carries the
  // callback, so the next group starts once. Three groups make a round of 2.4 s. Were the last
  // light missing, the cycle would stop here.
  for (int i = first; i <= last; ++i) {
    engine::Node* light = childWithTag(i);
    if (!light) continue;
    light->setVisible(true);
    auto* in = engine::FadeIn::create(kLightFadeSeconds);
    auto* out = engine::FadeOut::create(kLightFadeSeconds);
    if (i == last)
      light->runAction(engine::Sequence::create({in, out, engine::CallFunc::create(this, next)}));
    else
      light->runAction(engine::Sequence::create({in, out}));
  }
}

void EntryLayer::lightActioncallback() { runLightGroup(4, 6, &EntryLayer::lightActioncallback2); }

void EntryLayer::lightActioncallback2() { runLightGroup(7, 10, &EntryLayer::lightActioncallback3); }

void EntryLayer::lightActioncallback3() { runLightGroup(0, 3, &EntryLayer::lightActioncallback); }

// --- Drop-down ------------------------------------------------------------------

namespace {

constexpr float kColumnButtonY0 = 135;  // the mall button, the lowest
constexpr float kColumnButtonStep = 55;
constexpr float kToggleSlideSeconds = 0.4f;
constexpr float kColumnDownSeconds = 0.4f;
constexpr float kColumnUpSeconds = 0.2f;
constexpr float kBounceSeconds = 0.3f;
constexpr float kBounceHeight = 10;
constexpr float kMoreGameY = 130;
constexpr int kMoreGameZ = 128;
constexpr int kMoreGamePriority = -129;

quvora::qvMenu* addNodeMenu(engine::Layer* layer, int tag, int z, engine::Vec2 at) {
  // The slides move this outer node and the menu inside goes along, so the buttons keep their
  // places relative to it.
  engine::Node* node = engine::Node::create();
  node->setAnchorPoint(Vec2(0, 0));
  node->setPosition(at);
  layer->addChild(node, z, tag);
  quvora::qvMenu* menu = quvora::qvMenu::create(-128);
  if (menu) node->addChild(menu, 0, EntryLayer::kTagNodeMenu);
  return menu;
}

}  // namespace

void EntryLayer::drawMainMenu() {
  quvora::qvMenu* menu = addNodeMenu(this, kTagColumn, 0, Vec2(0, kColumnClosedY));
  if (!menu) return;
  engine::Texture* buttons = quvora::loadViewImage("mainbtn.png");
  // Built from the bottom up: mall (5) at y 135, chart (4) at 190, close (0) at 135 + 55 * 5 =
  // 410. With the column open at y 10, close stands at 420, exactly where the toggle was, and
  // shows the same frame, 1. Frame 0 of the sheet is the exit button, hence tag + 1.
  for (int tag = kTagMall; tag >= kTagClose; --tag) {
    engine::MenuItem* item = createSheetMenuItem(this, &EntryLayer::moreMenuCallback, tag, buttons, 7, 1, tag + 1);
    if (!item) continue;
    item->setAnchorPoint(Vec2(0, 0));
    item->setPosition(Vec2(kButtonX, kColumnButtonY0 + kColumnButtonStep * (kTagMall - tag)));
    menu->addChild(item, 1);
  }
  // Parked above the screen, the column takes taps only once it has come
  // down and bounced.
  menu->setTouchEnabled(false);
  if (game && game->channelKind != 0)
    quvora::qvPluma::addMoreGameButton(quvora::kMoreGameProductCode, childWithTag(kTagColumn), kButtonX, kMoreGameY,
                                       kMoreGameZ, kMoreGamePriority);
}

void EntryLayer::drawMoreMenu() {
  quvora::qvMenu* menu = addNodeMenu(this, kTagToggle, 5, Vec2(0, 0));
  if (!menu) return;
  engine::MenuItem* item =
      createSheetMenuItem(this, &EntryLayer::menuCallback, kTagDropDown, quvora::loadViewImage("mainbtn.png"), 7, 1, 1);
  if (!item) return;
  item->setAnchorPoint(Vec2(0, 0));
  item->setPosition(Vec2(kButtonX, kToggleY));
  menu->addChild(item, 0);
}

void EntryLayer::slide(int tag, float seconds, float dy, void (EntryLayer::*next)(engine::Node*)) {
  engine::Node* node = childWithTag(tag);
  if (!node) return;
  // dy is an offset from where the node is now, not a target. Opening moves the toggle by 205 and
  // the column by 10 - 440 = -430; closing uses the same amounts with the sign turned.
  Global::moveObject(this, node, next, seconds, node->getPosition(), Vec2(0, dy));
}

void EntryLayer::bounce(engine::Node* node, int which) {
  if (!node) return;
  // Up 10 and back down 10 in 0.6 s, so the node ends where it began and repeated openings do not
  // drift. Only then does shake settle the state.
  node->runAction(
      engine::Sequence::create({engine::MoveBy::create(kBounceSeconds, Vec2(0, kBounceHeight)),
                                engine::MoveBy::create(kBounceSeconds, Vec2(0, -kBounceHeight)),
                                engine::CallFuncN::create([this, which](engine::Node* n) { shake(n, which); })}));
}

void EntryLayer::openMoreMenu() {
  if (dropDown_ != DropDown::Closed) return;
  audio().playEffect(kButtonSound);
  switchNodeMenu(kTagToggle, false);
  switchNodeMenu(kTagColumn, false);
  dropDown_ = DropDown::Opening;
  // Sets off the chain moveCallback3, moveCallback4, bounce, shake: 0.4 s for the toggle, 0.4 s
  // for the column and 0.6 s for the bounce, 1.4 s in which the state stays Opening.
  slide(kTagToggle, kToggleSlideSeconds, kToggleOpenY, &EntryLayer::moveCallback3);
}

void EntryLayer::moveCallback3(engine::Node*) {
  slide(kTagColumn, kColumnDownSeconds, kColumnOpenY - kColumnClosedY, &EntryLayer::moveCallback4);
}

void EntryLayer::moveCallback4(engine::Node* node) { bounce(node, 2); }

void EntryLayer::moveCallback(engine::Node*) {
  slide(kTagToggle, kToggleSlideSeconds, -kToggleOpenY, &EntryLayer::moveCallback2);
}

void EntryLayer::moveCallback2(engine::Node* node) { bounce(node, 1); }

void EntryLayer::shake(engine::Node*, int which) {
  // The state is settled before the input check: if a panel is open now, respondBtn later finds no
  // slide under way and switches both menus on itself.
  if (which == 1)
    dropDown_ = DropDown::Closed;
  else if (which == 2)
    dropDown_ = DropDown::Open;
  else
    return;
  // Under an open panel the menus stay off; the panel's closing brings them
  // back.
  if (inputOff_) return;
  switchNodeMenu(which == 1 ? kTagToggle : kTagColumn, true);
}

void EntryLayer::moreMenuCallback(engine::Ref* sender) {
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (!item) return;
  audio().playEffect(kButtonSound);
  switch (item->getTag()) {
    case kTagClose:
      if (dropDown_ != DropDown::Open) return;
      switchNodeMenu(kTagColumn, false);
      switchNodeMenu(kTagToggle, false);
      dropDown_ = DropDown::Closing;
      // The reverse order of opening: the column goes up in 0.2 s, then moveCallback brings the
      // toggle down in 0.4 s, and the bounce makes it 1.2 s in all.
      slide(kTagColumn, kColumnUpSeconds, kColumnClosedY - kColumnOpenY, &EntryLayer::moveCallback);
      break;
    case kTagMusic:
    case kTagHelp:
    case kTagAbout:
    case kTagChart:
      openPanel(item->getTag());
      break;
    case kTagMall:
      openMall();
      break;
    default:
      break;
  }
}

void EntryLayer::openPanel(int tag) {
  struct Panel {
    const char* name;
    const char* what;
    bool dims;  // a dim layer under it, and it slides in from the top
    void (EntryLayer::*slideEnd)(engine::Node*);
  };
  static const Panel kPanels[] = {{"Music", "the music settings", true, &EntryLayer::musicCallBack},
                                  {"Help", "the help screen", false, nullptr},
                                  {"About", "the about panel", false, nullptr},
                                  {"Chart", "the score chart", true, &EntryLayer::chartCallBack}};
  const Panel& p = kPanels[tag - kTagMusic];
  // The chart shows the file as it is now.
  if (tag == kTagChart) readScoreInfo();
  if (game) game->screenId = kHostCode;
  auto* panel = quvora::qvScreens::create<quvora::qvLayer>(p.name, {.code = kHostCode});
  if (!panel) {
    engine::log(engine::LogLevel::kError, "main menu: %s could not be opened; staying on the main menu", p.what);
    return;
  }
  Global* global = Global::instance();
  if (p.dims) {
    Global::removeMask(this, kTagDim);
    if (engine::ColorLayer* dim = engine::ColorLayer::create(global->maskColor)) {
      dim->setAnchorPoint(Vec2(0, 0));
      dim->setPosition(Vec2(0, 0));
      addChild(dim, 2, kTagDim);
    }
  }
  noRespondBtn();
  addChild(panel, 2);
  if (p.slideEnd) {
    switchTouch(panel->childWithTag(kTagPanelMenu), false);
    Global::moveToObject(this, panel, p.slideEnd, kPanelSlideSeconds, Vec2(0, global->winSize.height), Vec2(0, 0));
  }
}

void EntryLayer::openMall() {
  // The mall's frames stay until the main menu goes (its scene removes them).
  if (auto* scene = dynamic_cast<EntryScene*>(getParent())) scene->mallFramesLoaded = true;
  engine::SpriteFrameCache::instance().addList(quvora::viewImagePath("mallTexture.plist"),
                                               quvora::viewImagePath("mallTexture.png"));
  if (game) game->screenId = kHostCode;
  auto* mall = quvora::qvScreens::create<quvora::qvLayer>("Mall", {.code = kHostCode});
  if (!mall) {
    engine::log(engine::LogLevel::kError, "main menu: the mall could not be opened; staying on the main menu");
    return;
  }
  pauseNode();
  noRespondBtn();
  addChild(mall, 3);
}

void EntryLayer::musicCallBack(engine::Node* panel) {
  if (panel) switchTouch(panel->childWithTag(kTagPanelMenu), true);
}

void EntryLayer::chartCallBack(engine::Node* panel) {
  if (panel) switchTouch(panel->childWithTag(kTagPanelMenu), true);
}

void EntryLayer::enableMenu() {
  // Serves both ways of opening: the resume answers openMall's pauseNode, and the mask removal
  // answers openPanel's dim layer. Input comes on last, once the layer is running again.
  resumeNode();
  Global::removeMask(this, kTagDim);
  respondBtn();
}

void EntryLayer::disEnableMenu() { noRespondBtn(); }

}  // namespace quvora
