// Collects image paths and loads them into the texture cache, at once or on
// the cache's loader thread.
#pragma once
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace engine {
class Texture;
}

namespace quvora {

class qvTextureLoader : public engine::Ref {
 public:
  static qvTextureLoader* create();
  qvTextureLoader() { paths_.reserve(10); }

  // With byView the path goes through the device's view-size folder.
  void addTexture(const char* path, bool byView);
  void addTextures(const char** paths, int n, bool byView);
  int getTextureCount() const { return static_cast<int>(paths_.size()); }
  const std::vector<std::string>& getPaths() const { return paths_; }

  void load();
  // Completions arrive on the render thread, one per path.
  void loadAsync();
  virtual void loadAsyncCallback(engine::Texture* texture) {}
  // Progress is not tracked: always 0.
  float getProcess() const { return 0; }
  void printTextureInfo() const {}

 private:
  std::vector<std::string> paths_;
};

}  // namespace quvora
