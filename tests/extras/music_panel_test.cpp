// The music settings panel: its toggles from both openers, the icons' hit
// test while the panel stands, slides or sits in a moved opener, closing, and
// the textures it releases.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/texture_cache.h"
#include "engine/platform/settings_store.h"
#include "extras/Music.h"
#include "panels_fixture.h"
#include "widgets/SheetHelpers.h"

using quvora::createViewImageSprite;
using quvora::Music;

namespace {

using engine::Vec2;
using panels::PanelTest;

class MusicPanelTest : public PanelTest {
 protected:
  Music* openMusic(int code, bool slide = false) { return open<Music>("Music", code, code == kMainMenu, slide); }
  // The cell (0 on, 1 off) an icon shows.
  static int iconCell(Music* m, int tag) {
    auto* icon = dynamic_cast<engine::Sprite*>(m->childWithTag(tag));
    if (!icon) return -1;
    const engine::Rect r = icon->getTextureRect();
    return r.origin.x > 0 ? 1 : 0;
  }
  bool called(const std::string& text) const {
    const auto& calls = const_cast<engine::testing::HeadlessFixture&>(fx).audio().calls();
    return std::find(calls.begin(), calls.end(), text) != calls.end();
  }
};

// Every start state, both settings, both openers: a tap on the row toggles
// (with the button sound), a tap on the icon toggles back (silently). Each
// toggle reaches the audio engine and the settings file at once.
TEST_F(MusicPanelTest, TogglesFromBothOpeners) {
  for (int code : {kMainMenu, 1})
    for (bool music : {true, false})
      for (int start : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "opener " << code << (music ? " music" : " effects") << " from " << start);
        global->musicState = global->effectState = start;
        global->musicVolume = global->effectVolume = start == 0 ? 1.0f : 0.0f;
        Music* m = openMusic(code);
        ASSERT_NE(m, nullptr);
        fx.audio().clearCalls();
        const int iconTag = music ? Music::kTagMusicIcon : Music::kTagEffectIcon;
        EXPECT_EQ(iconCell(m, iconTag), start);

        auto check = [&](int state, int buttonSounds) {
          const int got = music ? global->musicState : global->effectState;
          const float volume = music ? global->musicVolume : global->effectVolume;
          EXPECT_EQ(got, state);
          EXPECT_EQ(volume, state == 0 ? 1.0f : 0.0f);
          EXPECT_EQ(iconCell(m, iconTag), state);
          EXPECT_EQ(played("tone/btn.mp3"), buttonSounds);
          if (music) {
            EXPECT_EQ(fx.audio().isBackgroundMusicPlaying(), state == 0);
            EXPECT_TRUE(called(state == 0 ? "playBackgroundMusic tone/func.mp3 loop" : "stopBackgroundMusic keep"));
          } else {
            EXPECT_EQ(fx.audio().getEffectsVolume(), volume);
          }
          engine::SettingsStore::reset();  // what the file holds
          engine::SettingsStore& s = engine::SettingsStore::instance();
          EXPECT_EQ(s.getInt(music ? "musicState" : "effectState", -1), state);
          EXPECT_EQ(s.getFloat(music ? "musicVolume" : "effectVolume", -1), volume);
        };
        tapOn(item(m, music ? Music::kTagMusicRow : Music::kTagEffectRow));
        check(1 - start, 1);
        fx.audio().clearCalls();
        tapOn(m->childWithTag(iconTag));
        check(start, 0);
        m->removeFromParent();
        opener->removeAllChildren();
        fx.step();
      }
}

TEST_F(MusicPanelTest, IconsAnswerWhereThePanelStandsAndOnlyWhileItRests) {
  // Over a pause dialog that stands lower than the window's origin.
  opener->setPosition(Vec2(0, -40));
  Music* m = openMusic(1, /*slide=*/true);
  ASSERT_NE(m, nullptr);
  engine::Node* horn = m->childWithTag(Music::kTagMusicIcon);

  // Sliding in: the icon is where it is drawn, but nothing answers yet.
  fx.advance(0.1);
  ASSERT_GT(m->getPositionY(), 0);
  tapOn(horn);
  EXPECT_EQ(global->musicState, 0);

  fx.advance(0.2);
  ASSERT_TRUE(m->iconsLive());
  // The icon's box as if the panel stood at the window's origin: a miss.
  const engine::Rect box = horn->boundingBox();
  fx.tap(Vec2(box.midX(), box.midY()));
  fx.step();
  EXPECT_EQ(global->musicState, 0);
  // The icon as it is drawn: a hit.
  tapOn(horn);
  EXPECT_EQ(global->musicState, 1);

  // Back: the panel slides out; neither the icons nor a second back act.
  tapOn(item(m, Music::kTagBack));
  fx.step();
  tapOn(m->childWithTag(Music::kTagMusicIcon));
  tapOn(item(m, Music::kTagBack));
  EXPECT_EQ(global->musicState, 1);
  EXPECT_EQ(played("tone/btn.mp3"), 1);
  fx.advance(0.5);
  EXPECT_FALSE(onStage(m));
  EXPECT_EQ(pauseDialog.enabled, 1);
}

// Closing gives control back by the opener code: the main menu loses its dim
// layer and gets its buttons back, the pause dialog (not the battle HUD under
// it) gets its menu back, any other code re-enables nothing.
TEST_F(MusicPanelTest, ClosingHandsBackByOpenerCode) {
  struct {
    int code;
    int main, pause, hud;
    bool dimLeft;
  } rows[] = {{kMainMenu, 1, 0, 0, false}, {1, 0, 1, 0, true}, {0, 0, 0, 0, true}, {5, 0, 0, 0, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    mainMenu.enabled = pauseDialog.enabled = battleHud.enabled = 0;
    opener->removeAllChildren();
    opener->addChild(engine::ColorLayer::create(global->maskColor), 2, 1000);
    Music* m = open<Music>("Music", r.code, false, false);
    ASSERT_NE(m, nullptr);
    tapOn(item(m, Music::kTagBack));
    EXPECT_TRUE(onStage(m));  // sliding
    fx.advance(0.3);
    EXPECT_FALSE(onStage(m));
    EXPECT_EQ(mainMenu.enabled, r.main);
    EXPECT_EQ(pauseDialog.enabled, r.pause);
    EXPECT_EQ(battleHud.enabled, r.hud);
    EXPECT_EQ(opener->childWithTag(1000) != nullptr, r.dimLeft);
  }
}

TEST_F(MusicPanelTest, WithEffectsOffTheBackButtonIsSilent) {
  Music* m = openMusic(kMainMenu);
  ASSERT_NE(m, nullptr);
  tapOn(item(m, Music::kTagEffectRow));
  fx.audio().clearCalls();
  tapOn(item(m, Music::kTagBack));
  EXPECT_EQ(played("tone/btn.mp3"), 1);
  EXPECT_EQ(fx.audio().getEffectsVolume(), 0.0f);
}

// The pause dialog under the panel shows the whole "tipWindow.png" too: the
// panel's release must not take the picture from it.
TEST_F(MusicPanelTest, ReleasedWindowStaysWithTheDialogUnderThePanel) {
  engine::Sprite* dialog = createViewImageSprite("tipWindow.png");
  opener->addChild(dialog);
  engine::Texture* shown = dialog->getTexture();
  ASSERT_NE(shown, nullptr);
  Music* m = openMusic(1);
  ASSERT_NE(m, nullptr);
  tapOn(item(m, Music::kTagBack));
  fx.advance(0.3);
  fx.step();
  EXPECT_FALSE(engine::TextureCache::instance().contains(quvora::viewImagePath("tipWindow.png")));
  EXPECT_EQ(dialog->getTexture(), shown);
  EXPECT_GT(shown->pixelsWide(), 0);
}

TEST_F(MusicPanelTest, Screenshot) {
  Music* m = nullptr;
  screenshot(
      "extras_music_panel.png",
      [&] {
        global->effectState = 1;
        m = openMusic(kMainMenu, true);
      },
      [&](qvtest::ScreenCapture& capture) {
        // The rows and icons stand by their top edges, so many points below the
        // top of the window.
        capture.expectPlaced({{"the window", childAt(m, 0), {400, 240}, {0.5f, 0.5f}},
                              {"the music row", item(m, Music::kTagMusicRow), {260, 480 - 175}, {0, 1}},
                              {"the effects row", item(m, Music::kTagEffectRow), {260, 480 - 255}, {0, 1}},
                              {"the back button", item(m, Music::kTagBack), {540, 480 - 110}, {0, 1}},
                              {"the music icon", m->childWithTag(Music::kTagMusicIcon), {435, 480 - 168}, {0, 1}},
                              {"the effects icon", m->childWithTag(Music::kTagEffectIcon), {435, 480 - 255}, {0, 1}}});
      });
}

}  // namespace
