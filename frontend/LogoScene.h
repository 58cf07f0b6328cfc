// The first screen of the game. It preloads every sound effect, shows the
// distribution channel's logos (none for the game's own channel, only a white
// screen for one frame), hands over to the online login and moves on to the
// daily sign-in screen or the main menu. It is built once per process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/sprite.h"
#include "framework/qvLayer.h"
#include "framework/qvPicturesAhead.h"

namespace quvora {

class LogoScene : public quvora::qvScene {
 public:
  static LogoScene* create();
  ~LogoScene() override;
  bool init() override;
  void onEnter() override;

  // Taps do nothing (the screen's touch is never switched on); the menu key
  // does nothing; the back key ends the application (the scene's own).
  bool onTouchBegan(engine::Touch*) override { return true; }
  void onTouchMoved(engine::Touch*) override {}
  void onTouchEnded(engine::Touch*) override {}
  void onTouchCancelled(engine::Touch*) override {}
  bool onMenuKey() override { return true; }

  // The channel kind of an id: 0 above 2000, 1 for 2000, 2 otherwise.
  static int channelKindOf(int channelId);

  // End of the channel logo: kind 2 loads the state and shows the company
  // logo; the others go on at once.
  void toComLogo();
  // The login hand-over, then the sign-in screen or the main menu.
  void toEntryScene();

  // The 46 effects preloaded on entry, in order.
  static const std::vector<std::string>& preloadedEffects();

  // The online login, installed by the application (init(1001, 1), then the
  // login request; it returns at once). Without one nothing is sent.
  using LoginHandOver = std::function<void()>;
  static void setLoginHandOver(LoginHandOver handOver);
  // The sign-in day rule (SigninLayer::isEntrySignin, on the stored
  // "firstSignin"), installed with the "SigninScene" factory. True shows the
  // sign-in screen; without a rule, or without that screen, the main menu
  // follows.
  using SigninRule = std::function<bool(bool signedInBefore)>;
  static void setSigninRule(SigninRule rule);

  static constexpr float kLogoSeconds = 1.5f;
  static constexpr uint8_t kLogoEndOpacity = 192;

  // The channel logo, then the company logo; unset in channel kind 0.
  engine::Sprite* logoSprite = nullptr;

 private:
  // The sign-in screen's pictures, then the main menu's, asked for as the
  // logo is built; the one that follows hands over with its own in.
  quvora::qvPicturesAhead signinAhead_;
  quvora::qvPicturesAhead menuAhead_;
};

}  // namespace quvora
