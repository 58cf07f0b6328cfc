// The gallery's walk through the real game, with the screens only the
// gallery shoots checked as it shoots them: their named nodes stand where the
// design puts them and show inside their boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/GameLogic.h"
#include "extras/SigninLayer.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "frontend/LoadScene.h"
#include "selection/StroyLayer.h"
#include "selection/Tollgate.h"
#include "state/TipLayerProp.h"
#include "state/TipLayerSingle.h"
#include "tests/support/scene_queries.h"
#include "tests/support/screen_capture.h"
#include "tools/battlesim/AutoPlayer.h"
#include "tools/gallery/Gallery.h"

using quvora::game;
using quvora::GameLogic;
using quvora::gridCell;
using quvora::Loading;
using quvora::SigninLayer;
using quvora::StroyLayer;
using quvora::TipLayerProp;
using quvora::TipLayerSingle;
using quvora::Tollgate;

namespace {

using engine::Vec2;
using qvtest::Placed;

engine::Node* running() { return engine::Director::instance().runningScene(); }

template <class T>
T* one() {
  std::vector<T*> found = qvtest::all<T>(running());
  return found.empty() ? nullptr : found.front();
}

// The first sprite below `root` that draws the picture `name`.
engine::Sprite* withPicture(engine::Node* root, const char* name) {
  engine::Texture* picture = quvora::loadViewImage(name);
  if (!root || !picture) return nullptr;
  for (engine::Sprite* s : qvtest::all<engine::Sprite>(root))
    if (s->getTexture() == picture) return s;
  return nullptr;
}

// The OK button of a message box: tag 0 of its first menu.
engine::Node* okButton(engine::Node* box) {
  engine::Menu* menu = box ? battlesim::firstMenu(box) : nullptr;
  return menu ? menu->childWithTag(0) : nullptr;
}

// Bottom left of the level grid's cell `i`: four columns with even gaps, two
// rows spread evenly under the 65-pt title bar.
Vec2 gridCell(int i) {
  const engine::Size cell = quvora::loadViewImage("tollgate_frame_bg.png")->contentSize();
  const float gap = (800 - 4 * cell.width) / 5;
  const float pitch = (480 - 65 - 2 * cell.height) / 3 + cell.height;
  return Vec2(gap + static_cast<float>(i % 4) * (gap + cell.width), 480 - 65 - static_cast<float>(i / 4 + 1) * pitch);
}

// The node its parent added right after `node`.
engine::Node* nextTo(engine::Node* node) {
  if (!node || !node->getParent()) return nullptr;
  bool found = false;
  for (const auto& c : node->getParent()->getChildren()) {
    if (found) return c.get();
    found = c.get() == node;
  }
  return nullptr;
}

// The locked-level message's text on the grid: the label of the one plain
// node there.
engine::Node* lockedTip(Tollgate* grid) {
  if (!grid) return nullptr;
  for (const auto& c : grid->getChildren())
    if (typeid(*c) == typeid(engine::Node) && !c->getChildren().empty()) return c->getChildren().front().get();
  return nullptr;
}

// What each shot shows where, in the design's points.
const std::map<std::string, std::function<std::vector<Placed>()>> kPlaces = {
    {"signin_reward",
     [] {
       SigninLayer* page = one<SigninLayer>();
       engine::Node* popup = page ? page->childWithTag(SigninLayer::kTagPopup) : nullptr;
       return std::vector<Placed>{
           {"the dim layer", page ? page->childWithTag(SigninLayer::kTagDim) : nullptr, {0, 0}, {0, 0}},
           {"the popup's coin",
            popup ? popup->childWithTag(SigninLayer::kTagPopupCoin) : nullptr,
            {400, 240 + 50},
            {0.5f, 0.5f},
            0.1f},
           {"the popup's text",
            popup ? popup->childWithTag(SigninLayer::kTagPopupText) : nullptr,
            {400, 240 - 40},
            {0.5f, 0.5f},
            0.02f}};
     }},
    {"loading",
     [] {
       Loading* layer = one<Loading>();
       return std::vector<Placed>{
           {"the lower board", withPicture(layer, "loadingback1.png"), {400, 68}, {0.5f, 0.5f}},
           {"the upper board", withPicture(layer, "loadingback2.png"), {400, 150}, {0.5f, 0.5f}},
           {"the tip", layer ? layer->childWithTag(Loading::kTagTip) : nullptr, {400, 120}, {0.5f, 0.5f}, 0.02f}};
     }},
    // Level 1's first lesson: the spotlight closes on the garden's side of
    // the map (the bubble and the hand follow the monster).
    {"battle_lesson",
     [] {
       GameLogic* logic = battlesim::battleLogic();
       return std::vector<Placed>{{"the spotlight",
                                   logic ? logic->childWithTag(GameLogic::kTagGuideMask) : nullptr,
                                   {670, 165},
                                   {0.5f, 0.5f},
                                   0.02f}};
     }},
    {"battle_roadblock_tip",
     [] {
       TipLayerProp* box = one<TipLayerProp>();
       return std::vector<Placed>{{"the OK button", okButton(box), {400, 95}, {0.5f, 0.5f}},
                                  {"the prop's picture", withPicture(box, "prop.png"), {400, 255}, {0.5f, 0.5f}}};
     }},
    {"prop_unlock_box",
     [] {
       TipLayerProp* box = one<TipLayerProp>();
       return std::vector<Placed>{{"the OK button", okButton(box), {400, 95}, {0.5f, 0.5f}},
                                  {"the prop's picture", withPicture(box, "prop.png"), {400, 255}, {0.5f, 0.5f}}};
     }},
    {"message_box",
     [] {
       TipLayerSingle* box = one<TipLayerSingle>();
       return std::vector<Placed>{{"the OK button", okButton(box), {400, 95}, {0.5f, 0.5f}},
                                  {"the weapon's picture", withPicture(box, "sweapon.png"), {400, 250}, {0.5f, 0.5f}}};
     }},
    {"level_grid_lock_break",
     [] {
       Tollgate* grid = game ? game->tollgate : nullptr;
       return std::vector<Placed>{
           {"the breaking cover", grid ? grid->childWithTag(Tollgate::kTagLockMask) : nullptr, gridCell(1), {0, 0}},
           {"the breaking lock",
            nextTo(grid ? grid->childWithTag(Tollgate::kTagLockMask) : nullptr),
            gridCell(1) + Vec2(73, 100),
            {0.5f, 0.5f},
            0.1f}};
     }},
    {"level_grid_locked",
     [] {
       // The text stands on the middle of its 25-pt line.
       return std::vector<Placed>{{"the locked-level message",
                                   lockedTip(game ? game->tollgate : nullptr),
                                   gridCell(2) + Vec2(85, 50),
                                   {0.5f, 0},
                                   0.02f}};
     }},
    {"season_picker",
     [] {
       StroyLayer* picker = game ? game->stroyLayer : nullptr;
       engine::Node* cards =
           picker && picker->scrollLayer ? picker->scrollLayer->childWithTag(StroyLayer::kTagCardMenu) : nullptr;
       engine::Node* titles = picker ? picker->childWithTag(StroyLayer::kTagTitleMenu) : nullptr;
       return std::vector<Placed>{
           {"the right arrow", picker ? picker->rightArrow : nullptr, {800 - 9, 240}, {1, 0.5f}},
           {"the spring card", cards ? cards->childWithTag(0) : nullptr, {400, 480 - 100}, {0.5f, 1}},
           {"the season's title",
            titles ? titles->childWithTag(StroyLayer::kTagTitle) : nullptr,
            {288, 385},
            {0, 0},
            0.1f}};
     }},
};

TEST(GalleryPlaces, TheScreensOnlyTheGalleryShootsShowTheirNodesInPlace) {
  const std::string res = qvtest::resourceTree("v3/back.png");
  if (res.empty()) GTEST_SKIP() << "no generated resource tree";
  std::set<std::string> checked;
  const gallery::Result result = gallery::run(res, std::string(std::getenv("QV_TEST_ROOT")) + "/gallery-places",
                                              [&checked](const std::string& name, engine::SdlRenderBackend& renderer) {
                                                const auto places = kPlaces.find(name);
                                                if (places == kPlaces.end()) return;
                                                SCOPED_TRACE(name);
                                                qvtest::expectPlaced(renderer, places->second());
                                                checked.insert(name);
                                              });
  for (const std::string& f : result.faults) ADD_FAILURE() << f;
  for (const auto& [name, places] : kPlaces) EXPECT_TRUE(checked.count(name)) << "no shot " << name;
}

}  // namespace
