// The daily sign-in screen: one SigninLayer. It opens from the logo screen on
// a day the sign-in is due and hands over to the main menu after the claim.
#pragma once

#include <string>
#include <vector>

#include "framework/qvLayer.h"

namespace quvora {

class SigninScene : public quvora::qvScene {
 public:
  static SigninScene* create();
  ~SigninScene() override;
  bool init() override;

  // The pictures its build shows (texture-cache keys), font pages included:
  // the screen before asks for them ahead.
  static std::vector<std::string> pictures();
};

}  // namespace quvora
