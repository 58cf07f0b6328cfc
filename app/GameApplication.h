// The application object: opens the stage and protects a running battle when
// the game leaves the screen.
#pragma once

#include "engine/director/application.h"

namespace quvora {

class GameApplication : public engine::Application {
 public:
  GameApplication() = default;
  ~GameApplication() override;

  bool onInstance() override { return true; }
  bool onLaunched() override;
  void onBackground() override;
  void onForeground() override;

 private:
  // A live battle gets its pause screen.
  void pauseBattle();
};

}  // namespace quvora
