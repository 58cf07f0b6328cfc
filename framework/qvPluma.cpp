#include "framework/qvPluma.h"

#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/menu/menu_item.h"
#include "engine/scene/sprite.h"
#include "framework/qvMenu.h"
#include "framework/qvPlatform.h"

namespace quvora {

MoreGameLayer* MoreGameLayer::create(engine::Node* parent, int z) {
  auto* node = engine::makeAutoreleased<MoreGameLayer>();
  if (parent) parent->addChild(node, z);
  return node;
}

void MoreGameLayer::menuCallback(engine::Ref*) { qvPluma::startMoreGameActivity(productCode_); }

bool qvPluma::startMoreGameActivity(const std::string& productCode) {
  const auto r = platformBridge()->callStatic(kPlumaClass, "startMoreGameActivity", kSigText, {productCode});
  if (!r) engine::log("qvPluma: no startMoreGameActivity on %s", kPlumaClass);
  return r.has_value();
}

MoreGameLayer* qvPluma::addMoreGameButton(const std::string& productCode, engine::Node* parent, float x, float y, int z,
                                          int priority) {
  MoreGameLayer* node = MoreGameLayer::create(parent, z);
  node->setProductCode(productCode);
  qvMenu* menu = qvMenu::create(priority);
  // From here on a failure still returns the holder, already attached to the parent but with
  // nothing to tap.
  if (!menu) return node;
  node->addChild(menu, -1);
  engine::Texture* texture = engine::TextureCache::instance().load(kMoreGameButtonImage);
  // Both states share one texture; the grey tint alone marks the pressed one.
  engine::Sprite* normal = engine::Sprite::createWithTexture(texture);
  engine::Sprite* pressed = engine::Sprite::createWithTexture(texture);
  pressed->setColor(engine::Rgb{160, 160, 160});
  auto* item = engine::TwoImageMenuItem::create(normal, pressed, node, &MoreGameLayer::menuCallback);
  if (!item) return node;
  item->setTag(0);
  item->setAnchorPoint(engine::Vec2(0, 1));
  item->setPosition(x, y);
  menu->addChild(item, z);
  return node;
}

}  // namespace quvora
