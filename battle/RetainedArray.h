// A reference-counted array of reference-counted objects, for lists that
// several battle objects share (the map's entrances, for one).
#pragma once

#include "engine/base/ref.h"

namespace quvora {

template <class T>
class RetainedArray : public engine::Ref, public engine::RefArray<T> {
 public:
  static RetainedArray* create() { return engine::makeAutoreleased<RetainedArray>(); }
};

}  // namespace quvora
