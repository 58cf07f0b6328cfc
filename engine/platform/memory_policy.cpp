#include "engine/platform/memory_policy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {
// Below a picture of 128 × 256: the small blocks of the scene graph stay in
// the heaps, where they are cheaper.
constexpr int kOwnMappingFrom = 128 * 1024;
}  // namespace

bool returnBigBlocksToTheSystem() {
#if defined(__GLIBC__)
  // Both by hand: that also stops the allocator from raising them later. A
  // raised trim threshold alone (set by whatever was freed before this
  // call) keeps freed memory at the top of a heap resident.
  const bool mapped = mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom) == 1;
  const bool trimmed = mallopt(M_TRIM_THRESHOLD, kOwnMappingFrom) == 1;
  return mapped && trimmed;
#else
  return false;
#endif
}

}  // namespace engine
