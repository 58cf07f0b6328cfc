// The sprite factories the scene module declares and leaves to the assets
// module: they go through the texture cache and the sprite-frame cache.
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"

namespace engine {

Sprite* Sprite::create(const std::string& file) { return createWithTexture(TextureCache::instance().load(file)); }

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return createWithTexture(TextureCache::instance().load(file), rect, false);
}

Sprite* Sprite::createWithFrameName(const std::string& frameName) {
  if (SpriteFrame* f = SpriteFrameCache::instance().find(frameName)) return createWithSpriteFrame(f);
  if (SpriteFrameCache::instance().firstMiss(frameName))
    log("Sprite: no sprite frame named \"%s\"; using the placeholder", frameName.c_str());
  return createWithTexture(TextureCache::instance().placeholder());
}

SpriteBatch* SpriteBatch::create(const std::string& file, unsigned capacity) {
  return createWithTexture(TextureCache::instance().load(file), capacity);
}

}  // namespace engine
