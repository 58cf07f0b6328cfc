#include <vector>

#include "engine/director/director.h"
#include "engine/scene/sprite.h"
#include "tests/engine/assets/assets_fixture.h"

using namespace engine;
using assets_test::AssetsTest;

// Normalising drops "." segments and doubled slashes, but keeps ".." and a leading slash, so
// "a/../b.png" and "b.png" stay two different keys.
TEST(TextureKeys, NormaliseAndDerive) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (Case c : {Case{"v3/a.png", "v3/a.png"},
                 {"./v3/a.png", "v3/a.png"},
                 {"v3//a.png", "v3/a.png"},
                 {"v3/./a.png", "v3/a.png"},
                 {"a/../b.png", "a/../b.png"},
                 {"/abs//x.png", "/abs/x.png"},
                 {"", ""}})
    EXPECT_EQ(normalizeKey(c.in), c.out) << c.in;
  // The result is the directory of the first key plus the second name, then normalised:
  // "v3/p0.plist" with "./particleTexture.png" gives "v3/particleTexture.png". A first key without
  // a directory adds nothing.
  EXPECT_EQ(derivedKey("map/map1.tmx", "map_spring.png"), "map/map_spring.png");
  EXPECT_EQ(derivedKey("fnt/brim.fnt", "brim.png"), "fnt/brim.png");
  EXPECT_EQ(derivedKey("v3/p0.plist", "./particleTexture.png"), "v3/particleTexture.png");
  EXPECT_EQ(derivedKey("plain.plist", "sheet.png"), "sheet.png");
}

TEST_F(AssetsTest, LoadsPngAndJpegOnceByNormalisedKey) {
  formats::Image img(4, 4, Rgba(0, 0, 0, 0));
  img.setPixel(0, 0, {255, 0, 0, 255});
  img.setPixel(3, 3, {0, 0, 255, 128});
  ASSERT_TRUE(formats::writePng(res("v3/a.png"), img));
  ASSERT_TRUE(formats::writeJpeg(res("v3/b.jpg"), formats::Image(4, 4, Rgba(0, 200, 0, 255))));

  Texture* a = textures().load("v3/a.png");
  ASSERT_TRUE(a->hasPixels());
  EXPECT_EQ(a->pixelsWide(), 4);
  EXPECT_EQ(a->pixelsHigh(), 4);
  EXPECT_EQ(a->key(), "v3/a.png");
  EXPECT_EQ(std::vector<uint8_t>(a->pixels().begin(), a->pixels().begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
  // Pixel (3, 3) of a 4 wide image has index 3 * 4 + 3 = 15; the last + 3 picks its alpha byte.
  EXPECT_EQ(a->pixels()[15 * 4 + 3], 128);  // bottom-right pixel: last in memory
  EXPECT_EQ(textures().load("./v3//a.png"), a);

  Texture* b = textures().load("v3/b.jpg");
  EXPECT_EQ(b->pixelsWide(), 4);
  // JPEG is lossy, so the green value may be a little off 200.
  EXPECT_NEAR(b->pixels()[1], 200, 8);
  EXPECT_EQ(textures().missCount(), 0u);
}

// A failed load hands out the placeholder instead of null, so callers can draw without a check.
TEST_F(AssetsTest, MissingImageGivesSharedPlaceholderLoggedOnce) {
  Texture* t1 = textures().load("v3/none.png");
  Texture* t2 = textures().load("v3/none.png");
  EXPECT_EQ(t1, t2);
  EXPECT_EQ(t1, textures().placeholder());
  EXPECT_EQ(t1->pixelsWide(), 2);
  EXPECT_EQ(t1->pixels()[0], 255);
  EXPECT_EQ(t1->pixels()[1], 0);
  // The miss counter rises on each failed load, while the log gets one line per key.
  EXPECT_EQ(textures().missCount(), 2u);
  EXPECT_EQ(fx->log().count("v3/none.png"), 1u);
  // The placeholder is not stored under the missing key.
  EXPECT_FALSE(textures().contains("v3/none.png"));
  // A sprite of a missing file is never null.
  Sprite* s = Sprite::create("v3/none.png");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getTexture(), textures().placeholder());
}

TEST_F(AssetsTest, RemovalByKeyAndAbsentKey) {
  png("map/map_spring.png", 4, 4, {1, 2, 3, 255});
  // The RefPtr keeps the texture alive after its removal. It also keeps its address in use, so the
  // later pointer comparison really shows that a new object was made.
  RefPtr<Texture> first = textures().load(derivedKey("map/map1.tmx", "map_spring.png"));
  textures().remove("map/never-loaded.png");  // nothing happens
  EXPECT_TRUE(textures().contains("map/map_spring.png"));
  // Removal normalises its key too, so the doubled slash still finds the entry.
  textures().remove("map//map_spring.png");
  EXPECT_FALSE(textures().contains("map/map_spring.png"));
  EXPECT_TRUE(first->hasPixels());  // still held by whoever uses it
  EXPECT_NE(textures().load("map/map_spring.png"), first.get());
}

TEST_F(AssetsTest, AsyncCompletionsRunInRequestOrderOnTheRenderThread) {
  png("v3/a.png", 4, 4, {255, 0, 0, 255});
  png("v3/b.png", 4, 2, {0, 255, 0, 255});
  std::vector<std::string> order;
  std::vector<Texture*> got;
  auto record = [&](const char* name) {
    // The name is captured by value because the parameter of the outer lambda is gone when the
    // completion runs; order and got are captured by reference and live to the end of the test.
    return [&, name](Texture* t) {
      order.push_back(name);
      got.push_back(t);
    };
  };
  textures().loadAsync("v3/a.png", record("a"));
  textures().loadAsync("v3/missing.png", record("missing"));
  textures().loadAsync("v3/b.png", record("b"));
  EXPECT_EQ(textures().pendingCount(), 3u);
  // Waiting finishes the file work but leaves the callbacks queued; the next step delivers them.
  textures().waitForLoader();
  EXPECT_TRUE(order.empty());  // nothing runs on the loader thread
  fx->step();
  ASSERT_EQ(order, (std::vector<std::string>{"a", "missing", "b"}));
  EXPECT_EQ(got[0], textures().find("v3/a.png"));
  EXPECT_EQ(got[1], nullptr);  // a failed load still completes
  EXPECT_EQ(got[2]->pixelsHigh(), 2);
  // The failed request counts as one miss, yet its callback gets null and not the placeholder that
  // a sync load would return.
  EXPECT_EQ(textures().missCount(), 1u);
  EXPECT_EQ(textures().pendingCount(), 0u);

  // Cached: completes inside the call, with the same texture a sync load gives.
  Texture* now = nullptr;
  textures().loadAsync("./v3/a.png", [&](Texture* t) { now = t; });
  EXPECT_EQ(now, textures().load("v3/a.png"));
}

// The cache holds its own reference to the target while the request is pending, so the count goes
// from 1 to 2 and back to 1 once the member function has been called.
TEST_F(AssetsTest, AsyncTargetIsRetainedUntilItsCompletion) {
  png("v3/a.png", 4, 4, {255, 0, 0, 255});
  struct Target : Ref {
    Texture* got = nullptr;
    void loaded(Texture* t) { got = t; }
  };
  Target* target = new Target();
  textures().loadAsync("v3/a.png", target, &Target::loaded);
  EXPECT_EQ(target->retainCount(), 2u);
  textures().waitForLoader();
  fx->step();
  EXPECT_NE(target->got, nullptr);
  EXPECT_EQ(target->retainCount(), 1u);
  target->release();
}

TEST_F(AssetsTest, ShutdownStopsTheLoaderAndDropsWhatIsPending) {
  png("v3/a.png", 4, 4, {255, 0, 0, 255});
  struct Target : Ref {
    Texture* got = nullptr;
    void loaded(Texture* t) { got = t; }
  };
  auto target = RefPtr<Target>::adopt(new Target());
  textures().loadAsync("v3/a.png", target.get(), &Target::loaded);
  textures().loadAsync("v3/missing.png", target.get(), &Target::loaded);
  TextureCache::shutdown();
  EXPECT_EQ(textures().pendingCount(), 0u);
  EXPECT_EQ(target->retainCount(), 1u);  // the completions let go on this thread
  fx->step(3);
  EXPECT_EQ(target->got, nullptr);

  // The next load starts the loader again.
  textures().loadAsync("v3/a.png", target.get(), &Target::loaded);
  textures().waitForLoader();
  fx->step();
  EXPECT_NE(target->got, nullptr);
}

TEST_F(AssetsTest, ADecodeThatOutlivesItsDirectorIsDroppedNotPostedIntoIt) {
  png("v3/a.png", 64, 64, {0, 255, 0, 255});
  bool ran = false;
  textures().loadAsync("v3/a.png", [&](Texture*) { ran = true; });
  // The director goes while the loader decodes; the loader finds it gone
  // and posts nowhere (no new director is made on the loader's thread).
  Director::reset();
  textures().waitForLoader();
  Director::instance().scheduler().tick(0.016f);
  EXPECT_FALSE(ran);
  TextureCache::shutdown();
  EXPECT_EQ(textures().pendingCount(), 0u);
}

// Reloading writes new pixels into the existing Texture objects, so pointers taken before the
// reload stay valid and show the new contents.
TEST_F(AssetsTest, ReloadAllAndStepwiseReloadRebuildFromFiles) {
  png("a.png", 4, 4, {10, 0, 0, 255});
  png("b.png", 4, 4, {20, 0, 0, 255});
  png("c.png", 4, 4, {30, 0, 0, 255});
  Texture* a = textures().load("a.png");
  Texture* b = textures().load("b.png");
  Texture* c = textures().load("c.png");
  png("a.png", 4, 4, {11, 0, 0, 255});
  Director::instance().reloadAllTextures();  // the cache installed itself as the reloader
  EXPECT_EQ(a->pixels()[0], 11);

  png("b.png", 4, 4, {21, 0, 0, 255});
  png("c.png", 8, 8, {31, 0, 0, 255});
  // With an argument of 1, one texture is reloaded per frame. Three textures therefore give 0,
  // 1/3, 2/3 and 1, and the fourth step of the loop runs after the reload is done.
  textures().startIncrementalReload(1);
  EXPECT_TRUE(textures().isReloading());
  std::vector<float> progress = {textures().reloadProgress()};
  for (int i = 0; i < 4; ++i) {
    fx->step();
    progress.push_back(textures().reloadProgress());
  }
  EXPECT_FLOAT_EQ(progress[0], 0.0f);
  EXPECT_NEAR(progress[1], 1.0f / 3, 1e-6);
  EXPECT_NEAR(progress[2], 2.0f / 3, 1e-6);
  EXPECT_FLOAT_EQ(progress[3], 1.0f);
  EXPECT_FALSE(textures().isReloading());
  EXPECT_EQ(b->pixels()[0], 21);
  // A reload may also change the size, here from 4 to 8 pixels.
  EXPECT_EQ(c->pixelsWide(), 8);
}

TEST_F(AssetsTest, SpriteFactoriesGoThroughTheCaches) {
  png("prop.png", 8, 4, {1, 1, 1, 255});
  Sprite* whole = Sprite::create("prop.png");
  EXPECT_EQ(whole->getContentSize(), Size(8, 4));
  // The rect sets the content size to 4 x 4, while the texture stays the shared one of the whole
  // image.
  Sprite* cell = Sprite::create("prop.png", Rect(4, 0, 4, 4));
  EXPECT_EQ(cell->getTexture(), whole->getTexture());
  EXPECT_EQ(cell->getContentSize(), Size(4, 4));
  SpriteBatch* batch = SpriteBatch::create("prop.png", 80);
  EXPECT_EQ(batch->getTexture(), whole->getTexture());
  Sprite* none = Sprite::createWithFrameName("nothing.png");
  // The second request for the same unknown frame must not add a second log line.
  Sprite::createWithFrameName("nothing.png");
  EXPECT_EQ(none->getTexture(), textures().placeholder());
  EXPECT_EQ(fx->log().count("nothing.png"), 1u);
}

TEST_F(AssetsTest, FinishLoadsRunsTheCompletionsNowInOrderUntilEnough) {
  png("v3/a.png", 8, 8, {255, 0, 0, 255});
  png("v3/b.png", 8, 8, {0, 255, 0, 255});
  png("v3/c.png", 8, 8, {0, 0, 255, 255});
  std::vector<std::string> order;
  for (const char* name : {"v3/a.png", "v3/missing.png", "v3/b.png", "v3/c.png"})
    textures().loadAsync(name, [&order, name](Texture*) { order.push_back(name); });
  // Enough once b is in: a and the failed one before it come with it, in
  // order, without a frame; c may still be out.
  textures().finishLoads([&order] { return order.size() >= 3; });
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[0], "v3/a.png");
  EXPECT_EQ(order[1], "v3/missing.png");
  EXPECT_EQ(order[2], "v3/b.png");
  EXPECT_TRUE(textures().contains("v3/b.png"));
  EXPECT_EQ(textures().decodeCount(), 0u) << "nothing decoded on this thread";
  // Without a condition it runs until nothing is pending.
  textures().finishLoads({});
  EXPECT_EQ(order.size(), 4u);
  EXPECT_EQ(textures().pendingCount(), 0u);
  // Nothing pending, or a loader stopped with requests dropped: it returns.
  textures().finishLoads([] { return false; });
  textures().loadAsync("v3/a.png", [&order](Texture*) { order.push_back("cached"); });
  EXPECT_EQ(order.back(), "cached");
}
