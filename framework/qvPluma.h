// The carrier games catalogue: a ready-made "more games" button that hands the
// game's product code to the carrier platform's activity. The platform class
// may be missing (it is on the desktop); a tap then does nothing.
#pragma once
#include <string>

#include "engine/scene/node.h"

#ifndef QV_MOREGAME_PRODUCT_CODE
#define QV_MOREGAME_PRODUCT_CODE "000000000000"
#endif

namespace quvora {

// The code the carrier assigned to the game (a build setting).
inline constexpr const char* kMoreGameProductCode = QV_MOREGAME_PRODUCT_CODE;
inline constexpr const char* kMoreGameButtonImage = "pluma_btn_moregame.png";

class MoreGameLayer : public engine::Node {
 public:
  // Autoreleased, added to `parent` at `z`.
  static MoreGameLayer* create(engine::Node* parent, int z);
  void menuCallback(engine::Ref* sender);
  void setProductCode(const std::string& code) { productCode_ = code; }
  const std::string& getProductCode() const { return productCode_; }

 private:
  std::string productCode_;
};

class qvPluma {
 public:
  // "startMoreGameActivity" on the carrier platform class; false when the
  // platform has no such method.
  static bool startMoreGameActivity(const std::string& productCode);
  // The button, its top-left corner at (x, y), in a menu of the given
  // priority; returns the holder node.
  static MoreGameLayer* addMoreGameButton(const std::string& productCode, engine::Node* parent, float x, float y, int z,
                                          int priority);
};

}  // namespace quvora
