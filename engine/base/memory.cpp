#include "engine/base/memory.h"

// Any standard header brings the C library's own macros (__GLIBC__).
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

bool returnFreedMemoryToTheSystem() {
#if defined(__GLIBC__)
  malloc_trim(0);
  return true;
#else
  return false;
#endif
}

}  // namespace engine
