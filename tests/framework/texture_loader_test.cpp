/*
 * Checks the texture loader's path list and its two ways of loading. The fixture writes small PNG
 * files into the headless resource root, and the tests queue names, load them and look in the
 * texture cache or at the recorded callbacks. Asynchronous results need the loader thread to
 * finish and frames to run before they can be seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/formats/image.h"
#include "engine/testing/headless_fixture.h"
#include "framework/qvDevice.h"
#include "framework/qvTextureLoader.h"

namespace {

// Records the key of each finished texture in order of arrival, with an empty string for a null
// texture.
class CountingLoader : public quvora::qvTextureLoader {
 public:
  void loadAsyncCallback(engine::Texture* t) override {
    done.push_back(t ? t->key() : "");
    // Once false it stays false, so a single callback on another thread is enough to fail the
    // test.
    onRenderThread = onRenderThread && std::this_thread::get_id() == renderThread;
  }
  std::vector<std::string> done;
  std::thread::id renderThread = std::this_thread::get_id();
  bool onRenderThread = true;
};

class TextureLoaderTest : public ::testing::Test {
 protected:
  TextureLoaderTest() {
    quvora::qvDevice::getDevice()->setViewSizeType(3, 0);
    // c.png exists only under v3, the folder for view type 3, so loading it proves that the prefix
    // was added.
    for (const char* n : {"a.png", "b.png", "v3/c.png"})
      engine::formats::writePng(fx.resourceRoot() + n, engine::formats::Image(4, 4, engine::Rgba(9, 9, 9, 255)));
    fx.runScene();
  }
  ~TextureLoaderTest() override { quvora::qvDevice::purgeDevice(); }
  engine::testing::HeadlessFixture fx;
};

TEST_F(TextureLoaderTest, CountsPathsAndAddsTheViewFolder) {
  engine::RefPtr<quvora::qvTextureLoader> loader =
      engine::RefPtr<quvora::qvTextureLoader>::adopt(new quvora::qvTextureLoader());
  EXPECT_EQ(loader->getTextureCount(), 0);
  const char* names[11] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // Passes 10 of the 11 names, so the last is left out and c.png lands at index 10.
  loader->addTextures(names, 10, false);
  loader->addTexture("c.png", true);
  EXPECT_EQ(loader->getTextureCount(), 11);
  EXPECT_EQ(loader->getPaths()[10], "v3/c.png");
  EXPECT_EQ(loader->getPaths()[9], "9");
}

TEST_F(TextureLoaderTest, LoadsSynchronously) {
  auto* loader = quvora::qvTextureLoader::create();
  loader->addTexture("a.png", false);
  loader->addTexture("c.png", true);
  loader->load();
  EXPECT_TRUE(engine::TextureCache::instance().contains("a.png"));
  EXPECT_TRUE(engine::TextureCache::instance().contains("v3/c.png"));
  EXPECT_EQ(loader->getProcess(), 0);
}

TEST_F(TextureLoaderTest, AsyncCompletionsArriveOnTheRenderThreadAfterFrames) {
  engine::RefPtr<CountingLoader> loader = engine::RefPtr<CountingLoader>::adopt(new CountingLoader());
  loader->addTexture("a.png", false);
  loader->addTexture("b.png", false);
  loader->addTexture("c.png", true);
  loader->loadAsync();
  // Nothing may be delivered from inside loadAsync itself.
  EXPECT_TRUE(loader->done.empty());
  engine::TextureCache::instance().waitForLoader();
  fx.step(2);
  EXPECT_EQ(loader->done, (std::vector<std::string>{"a.png", "b.png", "v3/c.png"}));
  EXPECT_TRUE(loader->onRenderThread);
}

}  // namespace
