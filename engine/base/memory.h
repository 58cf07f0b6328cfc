// Handing memory the process has freed back to the system.
#pragma once

namespace engine {

// The allocator keeps what is freed inside its heaps resident for later
// use, so a picture's pixels let go after its upload (megabytes at a time)
// would stay resident for the rest of the run. This gives every free page
// of every heap back (blocks in use stay where they are). It walks the
// heaps: a fraction of a millisecond to a millisecond, never for a frame
// that is busy already. True when the C library can do it (glibc).
bool returnFreedMemoryToTheSystem();

}  // namespace engine
