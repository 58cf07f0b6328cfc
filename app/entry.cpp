/*
 * Translates a host's events into engine calls and starts the game. The load hook prepares the
 * platform bridge, the first renderer initialisation sets the device up and runs the application,
 * and from then on frames, touches, keys and pauses are passed straight to the engine's host
 * functions.
 */
#include "app/entry.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "app/GameApplication.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/host_bridge.h"
#include "engine/platform/host_entries.h"
#include "framework/qvDevice.h"
#include "framework/qvPlatform.h"

namespace quvora::app {

int onLibraryLoad(engine::HostBridge* bridge) {
  if (bridge) {
    DesktopBridgeOptions options;
    // An unset variable gives nullopt, while one set to an empty text gives an empty string.
    auto text = [](const char* name) -> std::optional<std::string> {
      const char* v = std::getenv(name);
      if (!v) return std::nullopt;
      return std::string(v);
    };
    options.phoneNumber = text("QUVORA_PHONENUMBER");
    options.imei = text("QUVORA_IMEI");
    options.userAgent = text("QUVORA_USERAGENT");
    const char* open = std::getenv("QUVORA_OPEN_URLS");
    options.allowUrlOpener = open && std::string(open) == "1";
    installDesktopBridge(*bridge, options);
  }
  return engine::host::kLoadVersion;
}

void onRendererInit(int width, int height) {
  engine::Director& d = engine::Director::instance();
  // An existing view means that the game already runs; returning here keeps a second
  // GameApplication from being created.
  if (d.hasView()) {
    engine::log("renderer: GL context re-created, reloading textures");
    d.reloadAllTextures();
    d.restoreDefaultRenderState();
    return;
  }
  // Channel and view size are set before run(), because the online login's device info is read
  // from them.
  setChannel(2014);
  qvDevice* device = qvDevice::getDevice();
  device->setScreenSize(width, height);
  device->setViewSizeType(3, 1);
  device->applyToView();
  // Lives for the whole run.
  auto* app = new GameApplication();
  app->run();
}

void onFrame() { engine::host::frame(); }

void onTouchBegin(int id, float x, float y) { engine::host::touchesBegin(id, x, y); }
// The engine takes moves and cancels as arrays, so a single touch is passed as arrays of length 1.
void onTouchMove(int id, float x, float y) { engine::host::touchesMove(1, &id, &x, &y); }
void onTouchEnd(int id, float x, float y) { engine::host::touchesEnd(id, x, y); }
void onTouchCancel(int id, float x, float y) { engine::host::touchesCancel(1, &id, &x, &y); }

bool onKey(engine::Key key) { return engine::host::keyDown(key); }

void onPause() { engine::host::onPause(); }
void onResume() { engine::host::onResume(); }

bool shouldQuit() {
  const engine::Director& d = engine::Director::instance();
  // A shutdown that has only begun counts as well.
  return d.hasEnded() || d.isEnding();
}

}  // namespace quvora::app
