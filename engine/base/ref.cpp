/*
 * Implements deletion on the last release and the pool that postpones releases.
 */
#include "engine/base/ref.h"

namespace engine {

Ref::~Ref() = default;

void Ref::release() {
  if (renderThreadOnly_) {
    // Separate load and store are enough for one thread; with two, a count could be lost.
    const unsigned left = refs_.load(std::memory_order_relaxed) - 1;
    refs_.store(left, std::memory_order_relaxed);
    if (left == 0) delete this;
    return;
  }
  // The ordering makes other owners' earlier writes visible to the destructor.
  if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::current().add(this);
  return this;
}

AutoreleasePool& AutoreleasePool::current() {
  static AutoreleasePool pool;
  return pool;
}

void AutoreleasePool::drain() {
  std::vector<Ref*> batch;
  // Emptying pending_ first keeps the loop valid when a destructor autoreleases.
  batch.swap(pending_);
  for (Ref* obj : batch) obj->release();
}

}  // namespace engine
