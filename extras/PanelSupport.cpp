#include "extras/PanelSupport.h"

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/scene/layer.h"
#include "framework/Game.h"
#include "framework/qvDevice.h"
#include "framework/qvMenuHost.h"
#include "widgets/SheetHelpers.h"

namespace quvora {

namespace extras {

float windowHeight() { return engine::Director::instance().winSize().height; }

engine::TwoImageMenuItem* backButton(engine::Ref* target, engine::MenuCallbackFn selector, float x, float fromTop) {
  engine::TwoImageMenuItem* back = createSheetMenuItem(target, selector, 0, quvora::loadViewImage("back.png"), 1, 1, 0);
  if (!back) return nullptr;
  back->setAnchorPoint(engine::Vec2(0, 0));
  // With a window of 480, a button 50 high and fromTop 110, y is 320 and the top edge lies at 370.
  back->setPosition(engine::Vec2(x, windowHeight() - back->getContentSize().height - fromTop));
  return back;
}

// Callers pass the bare file name; viewImagePath turns it into the path used as the cache key.
void releaseImage(const std::string& name) { engine::TextureCache::instance().remove(quvora::viewImagePath(name)); }

void releaseImages(std::initializer_list<const char*> names) {
  for (const char* name : names) releaseImage(name);
}

void setMenuTouch(engine::Node* owner, int tag, bool on) {
  if (!owner) return;
  // A missing child, or one that is not a Layer, is left alone without a message.
  if (auto* menu = dynamic_cast<engine::Layer*>(owner->childWithTag(tag))) menu->setTouchEnabled(on);
}

bool enableHost(int hostCode, const char* panel) {
  quvora::qvMenuHost* host = quvora::qvMenuHost::forCode(hostCode);
  if (!host) {
    engine::log(engine::LogLevel::kError, "%s: no screen registered under opener code %d; nothing re-enabled", panel,
                hostCode);
    return false;
  }
  host->enableMenu();
  return true;
}

int openerCode() {
  Game* g = Game::getInstance();
  // 0 matches neither opener case in Music::moveCallback, so no host is enabled then.
  return g ? g->screenId : 0;
}

}  // namespace extras

}  // namespace quvora
