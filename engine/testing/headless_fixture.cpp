#include "engine/testing/headless_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/assets/animation.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/director/application.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/host_entries.h"
#include "engine/platform/settings_store.h"
#include "engine/text/bitmap_font.h"
#include "engine/text/truetype_label.h"

namespace fs = std::filesystem;

namespace engine::testing {

HeadlessFixture::HeadlessFixture() : HeadlessFixture(Options{}) {}

// Each test starts with empty caches: a texture or font cached by an earlier
// test may come from another temporary folder.
void HeadlessFixture::resetCaches() {
  TextureCache::shutdown();
  TextureCache::reset();
  SpriteFrameCache::reset();
  AnimationCache::reset();
  BitmapFont::clearCache();
  TrueTypeLabel::forgetLoggedFonts();
}

HeadlessFixture::HeadlessFixture(Options options)
    : options_(options), log_(std::make_unique<LogCapture>(/*echo=*/!options.captureLog)) {
  char pattern[] = "/tmp/qvt.XXXXXX";
  // mkdtemp rewrites the X's in place, so pattern has to be a writable array.
  const char* made = ::mkdtemp(pattern);
  temp_ = std::string(made ? made : "/tmp/qvt.fallback") + "/";
  std::error_code ec;
  fs::create_directories(resourceRoot(), ec);

  resetCaches();
  Director::reset();
  FileUtils::reset();
  SettingsStore::reset();
  FileUtils::instance().setResourceRoot(resourceRoot());
  FileUtils::instance().setWritablePath(writablePath());

  auto audio = std::make_unique<RecordingAudioEngine>();
  // AudioEngine takes ownership on the next line; audio_ only observes the object.
  audio_ = audio.get();
  AudioEngine::setInstance(std::move(audio));
  bridge_ = std::make_unique<DesktopHostBridge>();
  HostBridge::setCurrent(bridge_.get());

  Director& d = Director::instance();
  host::ensureView(static_cast<float>(options_.width), static_cast<float>(options_.height));
  d.setClock(&clock_);
  d.setBackend(&backend_);
}

HeadlessFixture::~HeadlessFixture() {
  resetCaches();
  // The director was given raw pointers to clock_ and backend_, so it is reset while both members
  // still exist.
  Director::reset();
  SettingsStore::reset();
  FileUtils::reset();
  AudioEngine::setInstance(nullptr);
  HostBridge::setCurrent(nullptr);
  bridge_.reset();
  std::error_code ec;
  fs::remove_all(temp_, ec);
  log_.reset();
}

Scene* HeadlessFixture::runScene(Scene* scene) {
  if (!scene) scene = Scene::create();
  Director::instance().runWithScene(scene);
  step();
  return scene;
}

void HeadlessFixture::step(int frames, float dt) {
  // Only a negative dt means the default; 0 runs a frame in which no time passes.
  const float d = dt < 0 ? options_.dt : dt;
  for (int i = 0; i < frames; ++i) {
    clock_.advance(d);
    host::frame();
  }
}

void HeadlessFixture::advance(double seconds) {
  const double d = options_.dt;
  // Rounds up to whole frames: at 1/64 s, 0.1 s is 6.4 frames and becomes 7. The 1e-9 stops a tiny
  // rounding excess from adding a frame.
  const int frames = static_cast<int>(std::ceil(seconds / d - 1e-9));
  step(frames);
}

Vec2 HeadlessFixture::toWindow(Vec2 p) const {
  Director& d = Director::instance();
  if (GLView* v = d.view()) return v->toSurface(p);
  // Without a view only y is flipped: (100, 80) in a design 480 high becomes (100, 400).
  return Vec2(p.x, d.winSize().height - p.y);
}

Vec2 HeadlessFixture::toDesign(Vec2 window) const { return Director::instance().toDesignPoint(window); }

void HeadlessFixture::touchDown(int id, Vec2 p) {
  const Vec2 w = toWindow(p);
  host::touchesBegin(id, w.x, w.y);
}

void HeadlessFixture::touchMove(int id, Vec2 p) {
  const Vec2 w = toWindow(p);
  host::touchesMove(1, &id, &w.x, &w.y);
}

void HeadlessFixture::touchUp(int id, Vec2 p) {
  const Vec2 w = toWindow(p);
  host::touchesEnd(id, w.x, w.y);
}

void HeadlessFixture::touchCancel(int id, Vec2 p) {
  const Vec2 w = toWindow(p);
  host::touchesCancel(1, &id, &w.x, &w.y);
}

void HeadlessFixture::tap(Vec2 p, int id) {
  // No frame is stepped between the two calls.
  touchDown(id, p);
  touchUp(id, p);
}

bool HeadlessFixture::key(Key k) { return host::keyDown(k); }
void HeadlessFixture::background() { host::onPause(); }
void HeadlessFixture::foreground() { host::onResume(); }

}  // namespace engine::testing
