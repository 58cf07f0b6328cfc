#include "host/demo.h"

#include <cmath>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/host_entries.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

namespace desktop {
namespace {

using namespace engine;

// Shades by distance from the centre, from nearly full colour in the middle to 60% at the rim.
// Samples are taken at pixel centres, hence the 0.5, which keeps the disc symmetric for even
// sizes.
Texture* disc(int size, Rgb c, const char* key) {
  std::vector<uint8_t> px(static_cast<std::size_t>(size * size) * 4);
  const float r = size / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = x + 0.5f - r, dy = y + 0.5f - r;
      const float d = std::sqrt(dx * dx + dy * dy);
      uint8_t* p = &px[static_cast<std::size_t>(y * size + x) * 4];
      const float shade = 1.0f - 0.4f * d / r;
      p[0] = static_cast<uint8_t>(c.r * shade);
      p[1] = static_cast<uint8_t>(c.g * shade);
      p[2] = static_cast<uint8_t>(c.b * shade);
      // The outermost pixel of the radius fades out to smooth the edge: with size 64, r is 32, and
      // a pixel at distance 31.25 gets 255 * 0.75, stored as 191.
      p[3] = d < r - 1 ? 255 : (d < r ? static_cast<uint8_t>(255 * (r - d)) : 0);
    }
  return Texture::createFromPixels(size, size, std::move(px), key);
}

// Four cells a side, so size must be at least 4 or the cell width becomes a zero divisor. At size
// 96 a cell is 24 pixels: pixel (30, 10) lies in cell (1, 0), an odd sum, and gets the blue
// colour.
Texture* checker(int size, const char* key) {
  std::vector<uint8_t> px(static_cast<std::size_t>(size * size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      uint8_t* p = &px[static_cast<std::size_t>(y * size + x) * 4];
      const bool on = ((x / (size / 4)) + (y / (size / 4))) % 2 == 0;
      p[0] = on ? 250 : 40;
      p[1] = on ? 200 : 90;
      p[2] = on ? 60 : 160;
      p[3] = 255;
    }
  return Texture::createFromPixels(size, size, std::move(px), key);
}

class DemoLayer : public Layer {
 public:
  bool init() override {
    if (!Layer::init()) return false;
    const Size win = Director::instance().winSize();
    addChild(ColorLayer::create(Rgba(24, 40, 70, 255)));
    ColorLayer* band = ColorLayer::create(Rgba(0, 0, 0, 128), win.width, 120);
    band->setPosition(0, 180);
    addChild(band, 1);

    Sprite* spinner = Sprite::createWithTexture(checker(96, "demo/checker"));
    spinner->setPosition(200, 240);
    spinner->runAction(RepeatForever::create(RotateBy::create(4, 360)));
    addChild(spinner, 2);

    Sprite* ball = Sprite::createWithTexture(disc(64, {230, 80, 60}, "demo/ball"));
    ball->setPosition(420, 120);
    // The two moves cancel out, +240 then -240, so the ball does not drift however often the
    // sequence repeats.
    ball->runAction(RepeatForever::create(
        Sequence::create({MoveBy::create(1.2f, Vec2(240, 0)), MoveBy::create(1.2f, Vec2(-240, 0))})));
    addChild(ball, 2);

    Sprite* pulse = Sprite::createWithTexture(disc(80, {90, 200, 120}, "demo/pulse"));
    pulse->setPosition(600, 360);
    pulse->setColor({200, 255, 200});
    // Each Spawn scales and fades together; the second ends at scale 1 and opacity 255, so every
    // repeat starts from the same look.
    pulse->runAction(RepeatForever::create(
        Sequence::create({Spawn::create({ScaleTo::create(0.8f, 1.5f), FadeTo::create(0.8f, 120)}),
                          Spawn::create({ScaleTo::create(0.8f, 1.0f), FadeTo::create(0.8f, 255)})})));
    addChild(pulse, 2);

    marker_ = Sprite::createWithTexture(disc(40, {255, 255, 255}, "demo/marker"));
    marker_->setPosition(win.width / 2, win.height / 2);
    marker_->setOpacity(200);
    addChild(marker_, 3);

    // Input is enabled last because the touch handlers use marker_ without a null check.
    setTouchEnabled(true);
    setKeysEnabled(true);
    return true;
  }

  bool onTouchBegan(Touch* touch) override {
    marker_->setPosition(touch->getLocation());
    marker_->setColor({255, 220, 80});
    return true;
  }
  void onTouchMoved(Touch* touch) override { marker_->setPosition(touch->getLocation()); }
  void onTouchEnded(Touch* touch) override { marker_->setColor({255, 255, 255}); }

  // Falls back to ending the director directly when there is no bridge or the bridge does not take
  // the call.
  bool onBackKey() override {
    log("demo: back key, leaving");
    if (HostBridge* b = HostBridge::current();
        !b || !b->callStatic(engine::host::kActivityClass, "destroyApp", engine::host::kVoid))
      Director::instance().end();
    return true;
  }
  // Asks the director rather than keeping a flag, because onBackground and onForeground change the
  // same pause state. Coming back to the foreground therefore also lifts a pause made with this
  // key.
  bool onMenuKey() override {
    Director& d = Director::instance();
    if (d.isPaused())
      d.resume();
    else
      d.pause();
    return true;
  }

 private:
  Sprite* marker_ = nullptr;
};

class DemoApp : public Application {
 public:
  bool onLaunched() override {
    Scene* scene = Scene::create();
    scene->addChild(createWithInit(new DemoLayer()));
    Director::instance().runWithScene(scene);
    return true;
  }
  void onBackground() override { Director::instance().pause(); }
  void onForeground() override { Director::instance().resume(); }
};

}  // namespace

GameHooks demoHooks() {
  GameHooks h;
  h.onLoad = engine::host::onLoad;
  h.rendererInit = [](int w, int h) {
    Director& d = Director::instance();
    if (d.hasView()) {
      // The render device was lost: the running scene continues.
      d.reloadAllTextures();
      d.restoreDefaultRenderState();
      return;
    }
    engine::host::ensureView(static_cast<float>(w), static_cast<float>(h));
    // One for the whole run, unless another application (the game, in a
    // test) has been registered since.
    static DemoApp* app = nullptr;
    if (app && Application::instance() != app) {
      delete app;
      app = nullptr;
    }
    if (!app) app = new DemoApp();
    app->run();
  };
  return h;
}

}  // namespace desktop
