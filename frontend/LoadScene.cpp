#include "frontend/LoadScene.h"

#include <algorithm>
#include <cstdlib>

#include "battle/BattlePrep.h"
#include "battle/GameRandom.h"
#include "engine/actions/action.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/effects/progress_timer.h"
#include "engine/text/truetype_label.h"
#include "framework/Game.h"
#include "framework/GameConstants.h"
#include "framework/qvDevice.h"
#include "framework/qvPlace.h"
#include "framework/qvScreens.h"
#include "framework/qvStage.h"
#include "state/Global.h"
#include "state/Weapon.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

using engine::Vec2;

const char* const battleTextureTable[kBattleTextureCount] = {
    "v3/game_texturePack.png", "v3/mallTexture.png", "v3/effect.png",     "v3/master.png",  "v3/game_desc_1.png",
    "v3/mallPage.png",         "v3/prop.png",        "v3/sweapon.png",    "v3/getProp.png", "v3/digtal.png",
    "v3/startGameLight.png",   "v3/flame2.png",      "v3/package.png",    "v3/flame.png",   "v3/sureOrcancel.png",
    "v3/game_force.png",       "v3/blood.png",       "map/meta_tiles.png"};

namespace {

constexpr const char* kProgressImage = "v3/loading_progress.png";  // literal, not through the view folder
constexpr float kHopSeconds = 0.15f;
constexpr float kHopHeight = 10;

// Map image, vegetable icons and vegetables of each season.
constexpr const char* kSeasonNames[quvora::kSeasons] = {"spring", "summer", "autumn", "winter"};

// The loading screen, in the design's 800x480: the bar in the lower board,
// the tip above it, the three vegetables on the upper board.
constexpr Placement kLayout[] = {
    {"background", "signin_bg_new.png", {0, 0}, {0, 0}, 0},
    {"dim", nullptr, {0, 0}, {0, 0}, 0},
    {"lower board", "loadingback1.png", {0.5f, 0.5f}, {400, 68}, 2},
    {"upper board", "loadingback2.png", {0.5f, 0.5f}, {400, 150}, 0},
    {"cabbage", "loading_cabbage.png", {0.5f, 0.5f}, {322, 185}, 0},
    {"tomato", "loading_tomato.png", {0.5f, 0.5f}, {400, 185}, 1},  // in front of its neighbours
    {"carrot", "loading_carrot.png", {0.5f, 0.5f}, {477, 185}, 0},
    {"bar", kProgressImage, {0.5f, 0.5f}, {400, 70}, 3, Loading::kTagBar},
    {"tip", nullptr, {0.5f, 0.5f}, {400, 120}, 3, Loading::kTagTip},
};

// The vegetables hop one after the other, each once a second.
struct Hop {
  const Placement& vegetable;
  float before, after;  // the delays around the hop; every cycle lasts 1.0 s
};
constexpr Hop kHops[] = {{layoutRow(kLayout, "cabbage"), 0.0f, 0.7f},
                         {layoutRow(kLayout, "tomato"), 0.3f, 0.4f},
                         {layoutRow(kLayout, "carrot"), 0.6f, 0.1f}};

Loading::TextureRequester& requester() {
  // One requester shared by every Loading layer; while it is unset, requestTexture uses the
  // texture cache's own asynchronous load.
  static Loading::TextureRequester r;
  return r;
}

void requestTexture(const std::string& path, Loading::TextureDone done) {
  if (requester())
    requester()(path, std::move(done));
  else
    engine::TextureCache::instance().loadAsync(path, std::move(done));
}

// The weapon sheet of a weapon id: 0-3 sheet 1, 4-7 sheet 2, 8-10 sheet 3.
int weaponSheetOf(int weaponId) {
  // Ids outside 4 to 10, such as the 0 that addImg uses without a weapon, fall through to sheet 1.
  if (weaponId >= 4 && weaponId <= 7) return 2;
  if (weaponId >= 8 && weaponId <= 10) return 3;
  return 1;
}

}  // namespace

// --- LoadScene --------------------------------------------------------------------

LoadScene* LoadScene::create() { return engine::createWithInit(new LoadScene()); }

LoadScene::~LoadScene() {
  // The layer and its sprites go before the images they show are dropped from the cache.
  removeAllChildren(true);
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const char* name : kOwnImages) cache.remove(quvora::viewImagePath(name));
}

std::vector<std::string> LoadScene::pictures() {
  std::vector<std::string> keys;
  for (const char* name : kOwnImages) keys.push_back(quvora::viewImagePath(name));
  return keys;
}

bool LoadScene::init() {
  if (!quvora::qvScene::init()) return false;
  if (Loading* layer = Loading::create())
    addChild(layer, 0);
  else
    engine::log(engine::LogLevel::kError, "loading screen: the loading layer could not be built");
  return true;
}

// --- Loading ----------------------------------------------------------------------

void Loading::setTextureRequester(TextureRequester r) { requester() = std::move(r); }

Loading::Loading() = default;

// A texture request can outlive this layer. Its callback holds only a weak reference to the flag
// and does nothing once the flag is false or gone.
Loading::~Loading() { *alive_ = false; }

Loading* Loading::create() { return engine::createWithInit(new Loading()); }

bool Loading::init() {
  if (!quvora::qvLayer::init()) return false;
  const engine::Size win = Global::instance()->winSize;

  constexpr const Placement& background = layoutRow(kLayout, "background");
  quvora::place(this, createViewImageSprite(background.picture), background);

  if (engine::ColorLayer* dim = engine::ColorLayer::create(engine::Rgba(0, 0, 0, 255), win.width, win.height)) {
    dim->setOpacity(128);
    quvora::place(this, dim, layoutRow(kLayout, "dim"));
  }

  constexpr const Placement& lower = layoutRow(kLayout, "lower board");
  quvora::place(this, createViewImageSprite(lower.picture), lower);
  constexpr const Placement& upper = layoutRow(kLayout, "upper board");
  quvora::place(this, createViewImageSprite(upper.picture), upper);

  for (const Hop& v : kHops) {
    engine::Sprite* sprite = quvora::place(this, createViewImageSprite(v.vegetable.picture), v.vegetable);
    sprite->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::DelayTime::create(v.before), engine::MoveBy::create(kHopSeconds, Vec2(0, kHopHeight)),
         engine::MoveBy::create(kHopSeconds, Vec2(0, -kHopHeight)), engine::DelayTime::create(v.after)})));
  }

  constexpr const Placement& barRow = layoutRow(kLayout, "bar");
  engine::Sprite* barImage =
      spriteOrPlaceholder(createWholeSprite(engine::TextureCache::instance().load(barRow.picture)));
  if (engine::ProgressTimer* bar = engine::ProgressTimer::create(barImage)) {
    bar->runAction(engine::Sequence::create({engine::ProgressFromTo::create(kBarSeconds, 0, 100),
                                             engine::CallFuncN::create(this, &Loading::completeLoading)}));
    quvora::place(this, bar, barRow);
  }

  gameSeed(static_cast<long>(gameTime()));
  tipIndex = static_cast<int>(lrand48() % kLoadingTipCount);
  engine::TrueTypeLabel* tip = engine::TrueTypeLabel::create(loadingTipTable[tipIndex], "", 24);
  tip->setColor(engine::Rgb(255, 255, 255));
  quvora::place(this, tip, layoutRow(kLayout, "tip"));

  pathList.clear();
  texturesLoaded = false;
  barFinished = false;
  loadedCount = 0;

  startFrameUpdate();
  loadRes();
  return true;
}

int Loading::addImg(const char* const* extraPaths, int extraCount) {
  const int weaponId = game && game->weapon ? game->weapon->weaponId : 0;
  const int sheet = weaponSheetOf(weaponId);
  const bool endless = game && game->gameMode != 0;
  const int level = game ? game->level : 1;
  int season = endless ? 0 : quvora::seasonOf(level);
  if (season < 0 || season >= quvora::kSeasons) {
    engine::log("loading screen: level %d has no season; the spring images are loaded", level);
    season = 0;
  }
  const std::string name = kSeasonNames[season];

  pathBuffers[0] = "v3/forcefire.png";
  pathBuffers[1] = "map/object.png";
  pathBuffers[2] = "map/objects.png";
  pathBuffers[3] = "map/map_" + name + ".png";
  pathBuffers[4] = "v3/game_bg_" + std::to_string(season + 1) + ".png";
  pathBuffers[5] = "v3/allweapon" + std::to_string(sheet) + ".png";
  pathBuffers[6] = "v3/game_" + name + "_sve.png";
  pathBuffers[7] = "v3/game_" + name + "_vegetable.png";

  pathList.clear();
  if (!Global::instance()->lowSpecDevice) pathList.push_back(pathBuffers[0]);
  pathList.push_back(level >= 1 && quvora::seasonOf(level) < 2 ? pathBuffers[2] : pathBuffers[1]);
  for (int slot = 3; slot < kSlotCount; ++slot) pathList.push_back(pathBuffers[slot]);
  for (int i = 0; extraPaths && i < extraCount; ++i)
    if (extraPaths[i]) pathList.push_back(extraPaths[i]);
  return static_cast<int>(pathList.size());
}

void Loading::loadRes() {
  textureCount = kBattleTextureCount;
  textureCount = addImg(battleTextureTable, kBattleTextureCount);
  if (textureCount <= 0) {
    texturesLoaded = true;
    return;
  }
  // A copy: a completion that comes inside the request (a cached texture)
  // must not see the list change under it.
  const std::vector<std::string> paths = pathList;
  for (const std::string& path : paths) {
    std::weak_ptr<bool> alive = alive_;
    requestTexture(path, [this, alive](engine::Texture* texture) {
      const std::shared_ptr<bool> still = alive.lock();
      if (still && *still) loadingCallBack(texture);
    });
  }
  // Then the monster and boss sheets the waves draw from, so that no battle
  // frame decodes one when its first monster or boss walks in.
  std::vector<std::string> sheets;
  for (const char* name : kMonsterSheets) {
    const std::string path = quvora::viewImagePath(name);
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) sheets.push_back(path);
  }
  sheetCount = static_cast<int>(sheets.size());
  for (const std::string& path : sheets) {
    std::weak_ptr<bool> alive = alive_;
    requestTexture(path, [this, alive](engine::Texture* texture) {
      const std::shared_ptr<bool> still = alive.lock();
      if (!still || !*still) return;
      keep(texture);
      ++sheetsLoaded;
    });
  }
  // Last, what the battle screen builds with and its lessons show, so that
  // neither its first frame nor a lesson's decodes a picture.
  std::vector<std::string> more;
  for (const std::string& key : quvora::battlePicturesAhead(game ? game->gameMode : 0, game ? game->level : 1))
    if (std::find(paths.begin(), paths.end(), key) == paths.end() &&
        std::find(sheets.begin(), sheets.end(), key) == sheets.end())
      more.push_back(key);
  battleAhead_.request(more, [this](const std::string& key, quvora::qvPicturesAhead::Done done) {
    std::weak_ptr<bool> alive = alive_;
    requestTexture(key, [this, alive, done = std::move(done)](engine::Texture* texture) {
      const std::shared_ptr<bool> still = alive.lock();
      if (still && *still) keep(texture);
      done(texture);
    });
  });
}

void Loading::keep(engine::Texture* texture) {
  if (!texture) return;
  kept_.emplace_back(texture);
  // Onto the device while this screen shows, a few a frame, so that the
  // battle's first frames and its lessons upload nothing.
  if (engine::RenderBackend* backend = engine::Director::instance().backend()) backend->uploadAhead(texture);
}

void Loading::loadingCallBack(engine::Texture* texture) {
  // A failed load (null) counts as well: the battle loads it again when it
  // needs it.
  keep(texture);
  ++loadedCount;
  if (loadedCount >= textureCount) texturesLoaded = true;
}

void Loading::completeLoading(engine::Node*) { barFinished = true; }

void Loading::update(float) {
  if (handedOver_ || !texturesLoaded || !barFinished || sheetsLoaded < sheetCount || !battleAhead_.allIn()) return;
  const engine::RenderBackend* backend = engine::Director::instance().backend();
  if (backend && !backend->uploadsAheadDone()) return;
  handOver();
}

void Loading::handOver() {
  handedOver_ = true;
  // The screen before purges its own images as it goes, some of which the
  // battle shares (the prop sheet, the message boxes): when they came in
  // before that purge, they are put back for the battle instead of being
  // decoded again in its frames.
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const engine::RefPtr<engine::Texture>& t : kept_)
    if (!cache.contains(t->key())) cache.add(t->key(), t.get());
  kept_.clear();
  // The battle's frame lists need their textures, which are all in now.
  quvora::prepareBattle(game ? game->gameMode : 0, game ? game->level : 1);
  stopFrameUpdate();
  removeAllTimers();

  auto* own = dynamic_cast<quvora::qvScene*>(getParent());
  quvora::qvStage* stage = quvora::qvStage::sharedInstance();
  const int level = game ? game->level : 1;
  quvora::qvScene* battle = quvora::qvScreens::create<quvora::qvScene>("GameScene", {.level = level});
  if (!battle) {
    // Better the main menu than a full bar for ever.
    engine::log(engine::LogLevel::kError, "loading screen: the battle could not be built; back to the main menu");
    battle = quvora::qvScreens::create<quvora::qvScene>("EntryScene");
  }
  if (!battle || !stage) {
    engine::log(engine::LogLevel::kError, "loading screen: nothing to hand over to");
    return;
  }
  stage->relpaceScene(own, battle);
}

}  // namespace quvora
