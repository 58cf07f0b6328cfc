// The first screen of the game: the logo. It sets the channel kind from the
// distribution channel id; for the game's own channel it shows a white screen
// and goes on by a timed action to the next screen.
#pragma once

#include <functional>

#include "framework/qvLayer.h"

class LogoScene : public quvora::qvScene {
 public:
  static LogoScene* create();
  bool init() override;

  // The channel kind of an id: 0 above 2000, 1 for 2000, 2 otherwise.
  static int channelKindOf(int channelId);
  // The screen that follows the logo; until the main menu exists, the logo stays.
  using NextScreen = std::function<quvora::qvScene*()>;
  static void setNextScreen(NextScreen next);

  void toEntryScene(float dt);

  static constexpr float kLogoSeconds = 1.5f;
};
