/*
 * Sizes a scene to the window and gives it a centred pivot for scaling and rotation.
 */
#include "engine/scene/scene.h"

#include "engine/director/director.h"

namespace engine {

Scene* Scene::create() { return createWithInit(new Scene()); }

bool Scene::init() {
  setIgnoreAnchorForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(Director::instance().winSize());
  return true;
}

}  // namespace engine
