// Freed memory handed back: blocks freed in the middle of the allocator's
// heap stay resident until handed back, and leave once they are.
#include "engine/base/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace {

double residentMiB() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

TEST(FreedMemory, BlocksFreedInsideTheHeapLeaveTheProcessWhenHandedBack) {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "only the GNU C library's own allocator hands freed heap pages back";
#endif
  // Blocks below the size the allocator maps on its own, every page
  // touched; every other one freed, so that the holes stay between blocks
  // in use and are not trimmed off the heap's end by the frees.
  constexpr std::size_t kBlock = 48 << 10, kBlocks = 1024;
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.emplace_back(new char[kBlock]);
    std::memset(blocks.back().get(), 1, kBlock);
  }
  for (std::size_t i = 0; i < kBlocks; i += 2) blocks[i].reset();
  const double freed = residentMiB();
  EXPECT_TRUE(engine::returnFreedMemoryToTheSystem());
  const double handedBack = residentMiB();
  // 24 MiB in holes of 48 KiB; all but a page or so of each leaves.
  EXPECT_GT(freed - handedBack, 16.0) << freed << " MiB resident before, " << handedBack << " after";
}

}  // namespace
