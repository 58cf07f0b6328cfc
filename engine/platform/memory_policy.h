// How the process's allocator treats the big buffers of a game: decoded
// pictures, surfaces, sound. Once per process, before the first picture.
#pragma once

namespace engine {

// Every block from a fixed size up (a 128 × 256 picture's pixels) gets a
// mapping of its own, which goes back to the system the moment it is freed.
// The allocator's own default raises that size (and the one above which it
// trims its heaps) to the largest block freed so far, after which pictures
// come from its heaps and what they leave behind when freed (a picture
// uploaded and let go, a battle's sheets released) stays resident for the
// rest of the run. True when the allocator
// took it (glibc).
bool returnBigBlocksToTheSystem();

}  // namespace engine
