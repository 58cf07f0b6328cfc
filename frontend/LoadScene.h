// The loading screen between the level choice and the battle: a 5 s bar,
// three hopping vegetables and a random tip, while the battle's textures (and
// after them the monster and boss sheets) load on the texture cache's loader
// thread. When every load has called back (a
// failed one too) and the bar is full, it adds the battle's sprite-frame lists
// and swaps itself for the battle scene. The caller sets Game::gameMode,
// Game::level and the weapon first.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "framework/qvLayer.h"
#include "framework/qvPicturesAhead.h"
#include "framework/qvTexts.h"

namespace engine {
class Texture;
}

namespace quvora {

// The battle's shared textures, loaded after the level's own ones. Used as
// written (no view-size folder).
inline constexpr int kBattleTextureCount = 18;
extern const char* const battleTextureTable[kBattleTextureCount];
// The tips, one of which is shown.
inline constexpr int kLoadingTipCount = 8;
inline constexpr const char* const (&loadingTipTable)[kLoadingTipCount] = quvora::texts::kLoadingTips;

class LoadScene : public quvora::qvScene {
 public:
  static LoadScene* create();
  // Purges the loading screen's own images; the battle's stay for the battle.
  ~LoadScene() override;
  bool init() override;
  // The pictures its build shows (texture-cache keys): its own images.
  static std::vector<std::string> pictures();

  // Its own images, through the view-size folder.
  static constexpr const char* kOwnImages[] = {"signin_bg_new.png",    "loading_cabbage.png", "loading_carrot.png",
                                               "loading_progress.png", "loading_tomato.png",  "loadingback1.png",
                                               "loadingback2.png"};
};

class Loading : public quvora::qvLayer {
 public:
  // Children with a tag.
  static constexpr int kTagBar = 1;
  static constexpr int kTagTip = 2;
  static constexpr float kBarSeconds = 5.0f;
  static constexpr int kSlotCount = 8;

  // One texture request: `done` must be called exactly once, on the render
  // thread, with the texture or with null when it could not be loaded.
  using TextureDone = std::function<void(engine::Texture*)>;
  using TextureRequester = std::function<void(const std::string& path, TextureDone done)>;
  // Replaces the texture cache's asynchronous load (tests); an empty one
  // restores it.
  static void setTextureRequester(TextureRequester requester);

  Loading();
  ~Loading() override;
  static Loading* create();
  bool init() override;
  void update(float dt) override;

  // Builds the list of textures to load: the level's own (weapon sheet,
  // season images, map objects, the fire unless on a low-spec device), then
  // the extra paths. Returns its length.
  int addImg(const char* const* extraPaths, int extraCount);
  // Starts one asynchronous load per entry of the list.
  void loadRes();
  void loadingCallBack(engine::Texture* texture);
  // The bar has run its full time.
  void completeLoading(engine::Node* node);

  std::vector<std::string> pathList;
  std::array<std::string, kSlotCount> pathBuffers;
  bool texturesLoaded = false;
  bool barFinished = false;
  int textureCount = 0;
  int loadedCount = 0;
  // The monster and boss sheets (through the view-size folder), loaded after
  // the list unless it holds them already; the hand-over waits for them too.
  static constexpr const char* kMonsterSheets[] = {"master.png", "boss.png"};
  int sheetCount = 0;
  int sheetsLoaded = 0;
  // Last, the pictures the battle builds with and its lessons show beyond
  // the list (battlePicturesAhead); the hand-over waits for them too.
  const quvora::qvPicturesAhead& battlePictures() const { return battleAhead_; }
  // The tip shown (an index of loadingTipTable).
  int tipIndex = 0;

 private:
  void handOver();
  void keep(engine::Texture* texture);
  bool handedOver_ = false;
  // What came in for the battle, held until the hand-over.
  std::vector<engine::RefPtr<engine::Texture>> kept_;
  quvora::qvPicturesAhead battleAhead_;
  // Completions check it: a load that ends after the screen has gone is
  // dropped.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quvora
