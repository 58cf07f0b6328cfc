#include "engine/platform/host_entries.h"

#include <memory>

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/save_writer.h"

namespace engine::host {

int onLoad(HostBridge* bridge) {
  HostBridge::setCurrent(bridge);
  return kLoadVersion;
}

void touchesBegin(int id, float x, float y) { Director::instance().touchDispatcher().touchBegan(id, Vec2(x, y)); }

void touchesMove(int n, const int* ids, const float* xs, const float* ys) {
  // Each touch of the batch is dispatched on its own, in array order, so all three arrays must
  // hold at least n items.
  for (int i = 0; i < n; ++i) Director::instance().touchDispatcher().touchMoved(ids[i], Vec2(xs[i], ys[i]));
}

void touchesEnd(int id, float x, float y) { Director::instance().touchDispatcher().touchEnded(id, Vec2(x, y)); }

void touchesCancel(int n, const int* ids, const float* xs, const float* ys) {
  for (int i = 0; i < n; ++i) Director::instance().touchDispatcher().touchCancelled(ids[i], Vec2(xs[i], ys[i]));
}

bool keyDown(Key key) { return Director::instance().keyDispatcher().dispatch(key); }

void onPause() {
  if (Application* app = Application::instance(); app && app->hasLaunched()) app->onBackground();
  // The host may kill a paused process at any time.
  SaveWriter::instance().waitAll();
}

void onResume() {
  if (Application* app = Application::instance(); app && app->hasLaunched()) app->onForeground();
}

void frame() { Director::instance().mainLoop(); }

void ensureView(float width, float height) {
  Director& d = Director::instance();
  // A view already set by the game is kept, so repeated calls change nothing.
  if (d.hasView()) return;
  auto view = std::make_unique<GLView>();
  view->setSurfaceSize(width, height);
  view->setDesignSize(800, 480);
  d.setView(std::move(view));
}

}  // namespace engine::host
