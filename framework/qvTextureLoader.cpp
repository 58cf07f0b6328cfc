#include "framework/qvTextureLoader.h"

#include "engine/assets/texture_cache.h"
#include "framework/qvDevice.h"

namespace quvora {

qvTextureLoader* qvTextureLoader::create() { return engine::makeAutoreleased<qvTextureLoader>(); }

void qvTextureLoader::addTexture(const char* path, bool byView) {
  if (!path) return;
  paths_.push_back(byView ? qvDevice::getDevice()->modifyResPathByView(path) : std::string(path));
}

void qvTextureLoader::addTextures(const char** list, int n, bool byView) {
  if (!list) return;
  // Null entries are skipped, so fewer than n paths may be added.
  for (int i = 0; i < n; ++i) addTexture(list[i], byView);
}

void qvTextureLoader::load() {
  for (const std::string& p : paths_) engine::TextureCache::instance().load(p);
}

void qvTextureLoader::loadAsync() {
  for (const std::string& p : paths_)
    engine::TextureCache::instance().loadAsync(p, this, &qvTextureLoader::loadAsyncCallback);
}

}  // namespace quvora
