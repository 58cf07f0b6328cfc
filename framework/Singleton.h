// Process-wide objects of the game (Global, FileUtil, the animation manager):
// created with new on first use, never destroyed while the game runs.
#pragma once

#include "engine/base/ref.h"

namespace quvora {

template <class T>
class Singleton : public engine::Ref {
 public:
  static T* instance() {
    if (!instance_) instance_ = new T();
    return instance_;
  }
  // Tests only: the next instance() builds a fresh object.
  static void destroyInstance() {
    T* old = instance_;
    instance_ = nullptr;
    if (old) old->release();
  }

 protected:
  Singleton() = default;

 private:
  static inline T* instance_ = nullptr;
};

}  // namespace quvora
