#include "tools/gallery/Gallery.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <typeinfo>

#include "app/HeadlessStart.h"
#include "battle/BattleView.h"
#include "battle/GameLogic.h"
#include "battle/GameRandom.h"
#include "battle_scene/GameLayer.h"
#include "battle_scene/GameMenu.h"
#include "battle_scene/GameSOfFScene.h"
#include "battle_scene/GameScene.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/menu/menu.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/settings_store.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/testing/headless_fixture.h"
#include "extras/About.h"
#include "extras/Chart.h"
#include "extras/Help.h"
#include "extras/Music.h"
#include "extras/SigninLayer.h"
#include "extras/SigninScene.h"
#include "framework/Game.h"
#include "frontend/EntryLayer.h"
#include "frontend/EntryScene.h"
#include "frontend/LoadScene.h"
#include "frontend/LogoScene.h"
#include "selection/Mall.h"
#include "selection/ModelScene.h"
#include "selection/PropPage.h"
#include "selection/SelectWeapon.h"
#include "selection/TollScene.h"
#include "selection/Tollgate.h"
#include "selection/WeaponPage.h"
#include "state/Global.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "tools/battlesim/AutoPlayer.h"
#include "tools/resgen/canvas.h"
#include "tools/resgen/manifest.h"

using quvora::About;
using quvora::BattleView;
using quvora::Chart;
using quvora::EntryLayer;
using quvora::EntryScene;
using quvora::game;
using quvora::GameLogic;
using quvora::GameMenu;
using quvora::GameScene;
using quvora::GameSOfFScene;
using quvora::Global;
using quvora::Help;
using quvora::LoadScene;
using quvora::LogoScene;
using quvora::Mall;
using quvora::ModelScene;
using quvora::Music;
using quvora::PropPage;
using quvora::ScopedFixedRandom;
using quvora::SelectWeapon;
using quvora::SigninLayer;
using quvora::SigninScene;
using quvora::Singleton;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;
using quvora::Tollgate;
using quvora::TollScene;
using quvora::WeaponPage;

namespace gallery {

namespace fmt = engine::formats;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

template <class T>
void collect(engine::Node* node, std::vector<T*>& out) {
  if (!node) return;
  if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
  for (const auto& c : node->getChildren()) collect(c.get(), out);
}

// The game on a headless engine, booted the way the host boots it, with the
// software renderer drawing every frame.
class Session {
 public:
  Session(const std::string& resources, Result& result, const ShotHook& atShot) : result_(result), atShot_(atShot) {
    engine::testing::HeadlessFixture::Options options;
    options.dt = kFrame;
    fx_ = std::make_unique<engine::testing::HeadlessFixture>(options);
    engine::FileUtils::instance().setResourceRoot(resources);
    renderer_ = engine::SdlRenderBackend::createHeadless(800, 480);
    if (!renderer_) {
      fault("no headless renderer");
      return;
    }
    Singleton<Global>::destroyInstance();  // a new process: no records in memory
    fx_->director().setBackend(renderer_.get());
    quvora::app::startOnHeadlessView(&fx_->bridge());
  }
  ~Session() {
    fx_->director().setBackend(&fx_->backend());
    if (renderer_) quvora::app::endApplication();
    fx_.reset();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ready() const { return renderer_ != nullptr && game != nullptr; }
  engine::testing::HeadlessFixture& fx() { return *fx_; }
  engine::Node* scene() const { return fx_->scene(); }

  void step(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine::TextureCache::instance().waitForLoader();
      fx_->step(1, kFrame);
    }
  }
  template <class T>
  T* current() const {
    return game ? dynamic_cast<T*>(game->currentScene) : nullptr;
  }
  // Frames until screen T is the current one, at most `frames`.
  template <class T>
  bool stepUntil(int frames, const char* what) {
    for (int i = 0; i < frames && !current<T>(); ++i) step(1);
    return need(current<T>() != nullptr, what);
  }
  template <class T>
  std::vector<T*> all(engine::Node* root = nullptr) const {
    std::vector<T*> out;
    collect(root ? root : scene(), out);
    return out;
  }
  template <class T>
  T* one() const {
    auto found = all<T>();
    return found.empty() ? nullptr : found.front();
  }

  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->toWorld(engine::Vec2(s.width / 2, s.height / 2));
  }
  bool tap(const engine::Node* node, int frames, const char* what) {
    if (!need(node != nullptr, what)) return false;
    fx_->tap(centreOf(node));
    step(frames);
    return true;
  }
  // A finger drawn across by dx in small moves, then the glide settling.
  void drag(engine::Vec2 from, float dx) {
    fx_->touchDown(0, from);
    step(1);
    for (int i = 1; i <= 8; ++i) {
      fx_->touchMove(0, engine::Vec2(from.x + dx * static_cast<float>(i) / 8, from.y));
      step(1);
    }
    fx_->touchUp(0, engine::Vec2(from.x + dx, from.y));
    step(90);
  }
  static engine::Node* item(engine::Node* owner, int menuTag, int itemTag) {
    engine::Node* menu = owner ? owner->childWithTag(menuTag) : nullptr;
    return menu ? menu->childWithTag(itemTag) : nullptr;
  }

  bool need(bool ok, const std::string& what) {
    if (!ok) fault(what + " did not come (on " + currentName() + ")");
    return ok;
  }
  void fault(const std::string& what) { result_.faults.push_back(what); }

  // The frame drawn last, as the shot `name`. A `plain` screen is one
  // colour on purpose (the logo screen's white frame).
  void shot(const std::string& name, const std::string& what, bool plain = false) {
    Shot s;
    s.name = name;
    s.what = what;
    s.image.rgba = renderer_->readPixels(&s.image.width, &s.image.height);
    std::string why = looksWrong(s.image);
    if (plain) why = why.find("almost one colour") == 0 ? "" : "not the plain frame it should be";
    if (!why.empty()) fault(name + ": " + why);
    if (!result_.shots.empty() && result_.shots.back().image.rgba == s.image.rgba)
      fault(name + ": the same picture as " + result_.shots.back().name);
    std::printf("[gallery] %-28s %s\n", name.c_str(), what.c_str());
    result_.shots.push_back(std::move(s));
    if (atShot_) atShot_(name, *renderer_);
  }

  std::string currentName() const {
    return game && game->currentScene ? typeid(*game->currentScene).name() : "no screen";
  }

 private:
  Result& result_;
  const ShotHook& atShot_;
  std::unique_ptr<engine::testing::HeadlessFixture> fx_;
  std::unique_ptr<engine::SdlRenderBackend> renderer_;
};

// --- The walk ---------------------------------------------------------------

bool signIn(Session& s) {
  if (!s.need(s.current<LogoScene>() != nullptr, "the logo screen")) return false;
  s.step(1);
  // The desktop's channel shows the logo screen as one white frame.
  if (s.current<LogoScene>()) s.shot("logo", "the logo screen (one white frame)", true);
  if (!s.stepUntil<SigninScene>(10, "the sign-in screen")) return false;
  s.step(30);
  s.shot("signin", "the first day's sign-in");
  auto pages = s.all<SigninLayer>();
  if (!s.need(pages.size() == 1, "the sign-in page")) return false;
  s.tap(Session::item(pages[0], SigninLayer::kTagMenu, SigninLayer::kTagClaim), 30, "the claim button");
  if (s.need(pages[0]->childWithTag(SigninLayer::kTagPopup) != nullptr, "the reward popup"))
    s.shot("signin_reward", "the sign-in reward popup");
  if (!s.stepUntil<EntryScene>(400, "the main menu")) return false;
  s.step(30);
  s.shot("main_menu", "the main menu");
  return true;
}

// The drop-down column's item `tag`, the column opened first when it is shut.
engine::Node* columnItem(Session& s, int tag) {
  EntryLayer* menu = game->entryLayer;
  if (!menu) return nullptr;
  engine::Node* column = menu->childWithTag(EntryLayer::kTagColumn);
  if (column && column->getPositionY() != EntryLayer::kColumnOpenY) {
    engine::Node* toggle = menu->childWithTag(EntryLayer::kTagToggle);
    s.tap(Session::item(toggle, EntryLayer::kTagNodeMenu, EntryLayer::kTagDropDown), 90, "the drop-down button");
  }
  return Session::item(menu->childWithTag(EntryLayer::kTagColumn), EntryLayer::kTagNodeMenu, tag);
}

// A page of the mall from its button, shown, and back to the frame (both
// pages' back buttons are item 0 of their menu, tag 100).
template <class Page>
void mallPage(Session& s, Mall* mall, int button, const char* name, const char* what) {
  s.tap(Session::item(mall, Mall::kTagMenu, button), 60, what);
  if (Page* page = s.one<Page>(); s.need(page != nullptr, what)) {
    s.shot(name, what);
    s.tap(Session::item(page, Page::kTagMenu, 0), 30, "the page's back");
  }
}

// A panel of the drop-down column, shown (after its slide), and closed by
// its back button (an item of its menu, tag 100).
template <class Panel>
void columnPanel(Session& s, int columnTag, int backTag, const char* name, const char* what) {
  s.tap(columnItem(s, columnTag), 60, what);
  if (Panel* panel = s.one<Panel>(); s.need(panel != nullptr, what)) {
    s.shot(name, what);
    s.tap(Session::item(panel, Panel::kTagMenu, backTag), 60, "the panel's back");
  }
}

void mainMenuPanels(Session& s) {
  if (!s.need(columnItem(s, EntryLayer::kTagHelp) != nullptr, "the drop-down column")) return;
  s.shot("main_menu_dropdown", "the main menu's drop-down column");

  s.tap(columnItem(s, EntryLayer::kTagHelp), 30, "the help button");
  if (Help* help = s.one<Help>(); s.need(help != nullptr, "the help screen")) {
    const char* tabs[] = {"help_intro", "help_props", "help_weapons", "help_monsters"};
    const int pages[] = {3, 2, 2, 1};  // the weapons' first two of eleven
    for (int tab = 0; tab < Help::kTabCount; ++tab) {
      if (tab > 0) s.tap(Session::item(help, Help::kTagMenu, tab + 1), 30, "a help tab");
      for (int page = 0; page < pages[tab]; ++page) {
        if (page > 0) s.drag(engine::Vec2(446, 214), -300);
        std::string n = std::to_string(page + 1);
        s.shot(tabs[tab] + std::string(page ? "_" + n : ""), "help, tab " + std::to_string(tab + 1) + ", page " + n);
      }
    }
    s.tap(Session::item(help, Help::kTagMenu, Help::kTagBack), 30, "help's back");
  }

  columnPanel<About>(s, EntryLayer::kTagAbout, About::kTagBack, "about", "the about panel");
  columnPanel<Music>(s, EntryLayer::kTagMusic, Music::kTagBack, "music", "the music panel");
  columnPanel<Chart>(s, EntryLayer::kTagChart, Chart::kTagBack, "chart", "the score chart");

  s.tap(columnItem(s, EntryLayer::kTagMall), 60, "the mall button");
  if (Mall* mall = s.one<Mall>(); s.need(mall != nullptr, "the mall")) {
    s.shot("mall", "the mall's frame");
    mallPage<PropPage>(s, mall, Mall::kTagProps, "mall_props", "the mall, prop page");
    mallPage<WeaponPage>(s, mall, Mall::kTagWeapons, "mall_weapons", "the mall, weapon page");
    s.tap(Session::item(mall, Mall::kTagMenu, Mall::kTagBack), 30, "the mall's back");
  }
  s.need(s.one<Mall>() == nullptr && s.current<EntryScene>() != nullptr, "the main menu again");
}

// OK on the message box of type T on top, once its button is on.
template <class T>
bool answer(Session& s, const char* what) {
  T* box = s.one<T>();
  if (!s.need(box != nullptr, what)) return false;
  s.step(40);
  return s.tap(battlesim::firstMenu(box) ? battlesim::firstMenu(box)->childWithTag(0) : nullptr, 30, what);
}

// Level 1 from the main menu: the loading screen, the countdown, the
// roadblock tip, a lesson, the in-place pause and the pause dialog, then
// played to its win.
bool firstBattle(Session& s) {
  s.tap(Session::item(game->entryLayer, EntryLayer::kTagModeMenu, EntryLayer::kTagStory), 2, "the story button");
  if (!s.need(s.current<LoadScene>() != nullptr, "the loading screen")) return false;
  s.step(10);
  s.shot("loading", "the loading screen");
  if (!s.stepUntil<GameScene>(900, "the battle of level 1")) return false;
  s.step(60);
  s.shot("battle_countdown", "level 1, the countdown");
  s.step(300);
  if (s.one<TipLayerProp>()) {
    s.step(40);
    s.shot("battle_roadblock_tip", "level 1, the roadblock tip");
    answer<TipLayerProp>(s, "the roadblock tip's OK");
  }
  GameLogic* logic = battlesim::battleLogic();
  if (!s.need(logic != nullptr, "the battle logic")) return false;

  // The first lesson's bubble.
  for (int i = 0; i < 600 && !logic->childWithTag(GameLogic::kTagGuideBubble); ++i) s.step(1);
  s.step(20);
  if (s.need(logic->childWithTag(GameLogic::kTagGuideBubble) != nullptr, "a lesson bubble"))
    s.shot("battle_lesson", "level 1, a lesson");

  battlesim::AutoPlayer player(s.fx());
  int frames = 0;
  auto play = [&](int upTo) {
    for (; frames < upTo && !game->resultLayer; ++frames) {
      player.answerLesson();
      player.answerBoxes(30);
      if (frames % 20 == 0) player.strikeFirstMonster();
      s.step(1);
    }
  };
  play(60 * 40);
  s.shot("battle", "level 1 under way");

  // The in-place pause, then on again.
  if (s.need(logic->pauseButton != nullptr, "the pause button")) {
    s.tap(logic->pauseButton, 30, "the pause button");
    if (s.need(logic->isStopped, "the in-place pause")) s.shot("battle_paused", "the in-place pause");
    if (logic->pauseButton) s.tap(logic->pauseButton, 10, "the pause button again");
  }
  // The pause dialog from the HUD, then resume.
  for (int i = 0; i < 300 && !game->gameMenu && logic->menuButton; ++i) {
    if (i % 30 == 0) s.fx().tap(Session::centreOf(logic->menuButton));
    player.answerBoxes(30);
    s.step(1);
  }
  if (s.need(game->gameMenu != nullptr, "the pause dialog")) {
    s.step(60);
    s.shot("battle_pause_dialog", "the pause dialog");
    for (int i = 0; i < 240 && game->gameMenu; ++i) {
      battlesim::press(dynamic_cast<engine::Menu*>(game->gameMenu->childWithTag(GameMenu::kTagMenu)),
                       GameMenu::kResume);
      s.step(1);
    }
    s.step(30);
    s.need(game->gameMenu == nullptr && !logic->isStopped, "the battle again after resume");
  }
  play(60 * 60 * 8);
  std::printf("[gallery] level 1 played for %d frames: status %d\n", frames, game->battleStatus);
  return s.need(game->battleStatus == 1 && game->resultLayer != nullptr, "the win overlay");
}

// The win overlay, next level: the unlock boxes, the level grid with its
// locked-level message, the weapon choice, level 2 and its loss overlay, and
// back through the grid to the season picker.
void afterTheWin(Session& s) {
  auto* overlay = dynamic_cast<GameSOfFScene*>(game->resultLayer);
  if (!s.need(overlay != nullptr, "the result overlay")) return;
  for (int i = 0; i < 600 && !overlay->starsDone; ++i) s.step(1);
  s.step(60);
  s.shot("win_overlay", "the win overlay");
  s.tap(Session::item(overlay, GameSOfFScene::kTagMenu, GameSOfFScene::kNextLevel), 30, "next level");
  if (s.one<TipLayerProp>()) {
    s.step(40);
    s.shot("prop_unlock_box", "the prop-unlock box");
    answer<TipLayerProp>(s, "the prop-unlock box's OK");
  }
  s.step(10);
  if (s.need(s.one<TipLayerSingle>() != nullptr, "the weapon-unlock message box")) {
    s.step(40);
    s.shot("message_box", "a message box (a weapon unlocked)");
    answer<TipLayerSingle>(s, "the message box's OK");
  }
  if (!s.stepUntil<TollScene>(120, "the level grid")) return;
  s.step(20);
  s.shot("level_grid_lock_break", "the level grid, level 2's lock breaking");
  s.step(120);
  Tollgate* grid = game->tollgate;
  if (!s.need(grid != nullptr && grid->cells && grid->cells->count() > 2, "the level grid's cells")) return;
  s.tap(grid->cells->at(2), 30, "a locked level");
  s.shot("level_grid_locked", "the level grid, the locked-level message");
  s.step(200);
  s.shot("level_grid", "the level grid");
  s.tap(grid->cells->at(1), 30, "level 2");
  if (!s.need(game->selectWeapon != nullptr, "the weapon choice")) return;
  s.shot("weapon_choice", "the weapon choice");
  s.tap(Session::item(game->selectWeapon, SelectWeapon::kTagMenu, SelectWeapon::kStart), 2, "the choice's start");
  if (!s.stepUntil<GameScene>(900, "the battle of level 2")) return;
  s.step(400);
  battlesim::AutoPlayer player(s.fx());
  for (int i = 0; i < 600; ++i) {
    player.answerLesson();
    player.answerBoxes(30);
    s.step(1);
  }
  s.shot("battle_level2", "level 2 under way");
  // A loss in a fixed state: the battle stopped and the overlay switch told
  // the battle is lost, as the end of a lost battle does.
  GameLogic* logic = battlesim::battleLogic();
  BattleView* view = BattleView::current();
  if (!s.need(logic != nullptr && view != nullptr, "the battle of level 2")) return;
  logic->stopBattle();
  game->battleStatus = 2;
  view->switchScene();
  s.step(240);
  if (!s.need(game->resultLayer != nullptr, "the loss overlay")) return;
  s.shot("loss_overlay", "the loss overlay");
  s.tap(Session::item(game->resultLayer, GameSOfFScene::kTagMenu, GameSOfFScene::kBack), 2, "the loss's back");
  if (!s.stepUntil<TollScene>(240, "the level grid after the loss")) return;
  s.step(30);
  engine::Node* back = nullptr;
  if (engine::Node* menu = game->tollgate ? game->tollgate->childWithTag(Tollgate::kTagMenu) : nullptr)
    for (const auto& c : menu->getChildren())
      if (c->getPositionX() == 20) back = c.get();
  s.tap(back, 2, "the level grid's back");
  if (!s.stepUntil<ModelScene>(60, "the season picker")) return;
  s.step(30);
  s.shot("season_picker", "the season picker");
}

// Writes the shots and the sheet.
void writeAll(Result& result, const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  int n = 1;
  for (const Shot& shot : result.shots) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d_", n++);
    std::string path = outDir + "/" + prefix + shot.name + ".png";
    if (!fmt::writePng(path, shot.image)) result.faults.push_back("cannot write " + path);
  }
  if (!result.shots.empty() && !fmt::writePng(outDir + "/contact-sheet.png", contactSheet(result.shots, 5)))
    result.faults.push_back("cannot write the contact sheet");
}

}  // namespace

std::string looksWrong(const fmt::Image& image) {
  if (image.width != 800 || image.height != 480) return "not an 800x480 frame";
  std::set<uint32_t> colours;
  for (int y = 0; y < image.height; y += 4)
    for (int x = 0; x < image.width; x += 4) {
      engine::Rgba p = image.pixel(x, y);
      colours.insert((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | p.b);
    }
  if (colours.size() < 64) return "almost one colour (" + std::to_string(colours.size()) + " colours)";
  return {};
}

fmt::Image contactSheet(const std::vector<Shot>& shots, int columns) {
  const int tw = 320, th = 192, label = 22, gap = 6;
  const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
  fmt::Image sheet;
  sheet.width = columns * (tw + gap) + gap;
  sheet.height = rows * (th + label + gap) + gap;
  sheet.rgba.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 4, 0);
  sheet.fillRect(0, 0, sheet.width, sheet.height, engine::Rgba(48, 50, 58, 255));
  resgen::TextPainter text;
  resgen::Manifest manifest;
  std::vector<std::string> errors;
  resgen::loadManifest(QV_RES_MANIFEST, manifest, errors);
  bool haveFont = false;
  for (const resgen::Entry* f : manifest.ofKind(resgen::Kind::SystemFont))
    haveFont = text.open(f->path, std::atoi(f->style.c_str()));
  resgen::Canvas canvas(sheet);
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const fmt::Image& img = shots[i].image;
    const int ox = gap + static_cast<int>(i % columns) * (tw + gap);
    const int oy = gap + static_cast<int>(i / columns) * (th + label + gap);
    // A 5:2 box filter keeps the small texts legible.
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        int r = 0, g = 0, b = 0, n = 0;
        for (int sy = y * img.height / th; sy < (y + 1) * img.height / th; ++sy)
          for (int sx = x * img.width / tw; sx < (x + 1) * img.width / tw; ++sx) {
            engine::Rgba p = img.pixel(sx, sy);
            r += p.r;
            g += p.g;
            b += p.b;
            ++n;
          }
        if (n) canvas.blend(ox + x, oy + y, engine::Rgba(r / n, g / n, b / n, 255));
      }
    if (haveFont) {
      char title[96];
      std::snprintf(title, sizeof title, "%02zu %s", i + 1, shots[i].name.c_str());
      text.drawCentred(canvas, title, {ox, oy + th, tw, label}, 15, engine::Rgba(240, 240, 240, 255));
    }
  }
  return sheet;
}

Result run(const std::string& resources, const std::string& outDir, const ShotHook& atShot) {
  Result result;
  {
    // The battles' draws and clock fixed, so every run shows the same frames.
    ScopedFixedRandom fixed(1, 1767225600);  // 2026-01-01 00:00 UTC
    Session s(resources, result, atShot);
    if (s.ready() && signIn(s)) {
      mainMenuPanels(s);
      if (firstBattle(s)) afterTheWin(s);
    } else if (!s.ready()) {
      result.faults.push_back("the game did not start");
    }
  }
  writeAll(result, outDir);
  return result;
}

}  // namespace gallery
