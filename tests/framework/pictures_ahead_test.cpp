// Pictures asked for ahead of the screen that shows them: counted in as they
// come back on the render thread, finished without a frame when a screen
// must move on at once, and let go again when nobody built with them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_font.h"
#include "framework/qvPicturesAhead.h"

namespace {

using quvora::qvPicturesAhead;

class PicturesAheadTest : public ::testing::Test {
 protected:
  PicturesAheadTest() {
    for (const char* n : {"v3/a.png", "v3/b.png", "v3/c.png", "fnt/f.png"})
      engine::formats::writePng(fx.resourceRoot() + n, engine::formats::Image(8, 8, engine::Rgba(9, 9, 9, 255)));
    std::ofstream(fx.resourceRoot() + "fnt/f.fnt") << "info face=\"f\" size=8\n"
                                                   << "common lineHeight=8 base=6 scaleW=8 scaleH=8 pages=1\n"
                                                   << "page id=0 file=\"f.png\"\n"
                                                   << "chars count=0\n";
    fx.runScene();
  }
  ~PicturesAheadTest() override {
    engine::TextureCache::shutdown();
    engine::TextureCache::reset();
    engine::BitmapFont::clearCache();
  }
  static engine::TextureCache& cache() { return engine::TextureCache::instance(); }
  void frameWithLoader() {
    cache().waitForLoader();
    fx.step();
  }
  engine::testing::HeadlessFixture fx;
};

TEST_F(PicturesAheadTest, CountsEachPictureOnceAsItComesBackAFailedOneToo) {
  cache().load("v3/c.png");  // cached before: in at once
  qvPicturesAhead ahead;
  ahead.request({"v3/a.png", "./v3//a.png", "", "v3/missing.png", "v3/c.png"});
  EXPECT_EQ(ahead.asked(), 3);
  EXPECT_EQ(ahead.arrived(), 1);
  EXPECT_FALSE(ahead.allIn());
  frameWithLoader();
  EXPECT_TRUE(ahead.allIn());
  EXPECT_TRUE(cache().contains("v3/a.png"));
  EXPECT_EQ(cache().decodeCount(), 1u) << "only the load made before the ask decoded here";
}

TEST_F(PicturesAheadTest, FinishNowTakesThemInWithoutAFrameOrADecodeHere) {
  qvPicturesAhead ahead;
  ahead.request({"v3/a.png", "v3/b.png", "v3/missing.png"});
  ahead.finishNow();
  EXPECT_TRUE(ahead.allIn());
  EXPECT_TRUE(cache().contains("v3/a.png"));
  EXPECT_TRUE(cache().contains("v3/b.png"));
  EXPECT_EQ(cache().decodeCount(), 0u);
  ahead.finishNow();  // nothing out: returns at once
}

TEST_F(PicturesAheadTest, LetGoDropsOnlyWhatItBroughtAndNobodyHolds) {
  cache().load("v3/c.png");
  qvPicturesAhead ahead;
  ahead.request({"v3/a.png", "v3/b.png", "v3/c.png"});
  frameWithLoader();
  engine::RefPtr<engine::Sprite> shown(engine::Sprite::createWithTexture(cache().find("v3/a.png")));
  ahead.letGo();
  EXPECT_TRUE(cache().contains("v3/a.png")) << "a sprite shows it";
  EXPECT_FALSE(cache().contains("v3/b.png")) << "brought, and nobody holds it";
  EXPECT_TRUE(cache().contains("v3/c.png")) << "cached before the ask";

  // One still out when it is let go goes once it is back.
  qvPicturesAhead late;
  late.request({"v3/b.png"});
  late.letGo();
  frameWithLoader();
  EXPECT_TRUE(late.allIn());
  fx.step();
  EXPECT_FALSE(cache().contains("v3/b.png"));
}

TEST_F(PicturesAheadTest, NextFrameAskOutlivesAPurgeAtThisFramesEnd) {
  cache().load("v3/a.png");
  qvPicturesAhead ahead;
  ahead.requestNextFrame({"v3/a.png", "v3/b.png"});
  EXPECT_FALSE(ahead.allIn()) << "not in before it is even asked for";
  cache().remove("v3/a.png");  // the screen before purges it as it goes
  fx.step();
  EXPECT_EQ(ahead.asked(), 2);
  frameWithLoader();
  EXPECT_TRUE(ahead.allIn());
  EXPECT_TRUE(cache().contains("v3/a.png"));
  EXPECT_TRUE(cache().contains("v3/b.png"));
}

TEST_F(PicturesAheadTest, FontPagesAreKeyedByTheFontsFolder) {
  EXPECT_EQ(quvora::fontPagePictures("fnt/f.fnt"), (std::vector<std::string>{"fnt/f.png"}));
  EXPECT_TRUE(quvora::fontPagePictures("fnt/none.fnt").empty());
}

}  // namespace
