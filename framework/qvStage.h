// The stage: the one owner of the screen shown now. It opens the director with
// a root scene and swaps screens inside it, in place or with a slide.
#pragma once

#include "engine/base/ref.h"
#include "engine/scene/scene.h"

namespace quvora {

class qvScene;

class qvStage : public engine::Ref {
 public:
  qvStage();
  ~qvStage() override;

  static qvStage* sharedInstance();
  static void destroy();

  virtual engine::Scene* initScene();
  virtual bool open();
  // Transition 0 swaps in place; 1 slides in from the right (0.8 s), 2 from the
  // bottom (0.6 s). A tag other than 0 is set on the new screen.
  virtual void relpaceScene(qvScene* scene, int tag, int transition);
  // In place: removes `oldScene` (may be null, need not be current) with cleanup.
  virtual void relpaceScene(qvScene* oldScene, qvScene* newScene);
  virtual void removeNode(engine::Node* node);

  qvScene* currentScene = nullptr;

 protected:
  // The scene that in-place swaps go into: the running scene, or the wrapper of
  // a slide that is still on its way in.
  engine::Scene* rootScene() const;
  engine::RefPtr<engine::Scene> pendingRoot_;
};

}  // namespace quvora
