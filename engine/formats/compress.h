// Deflate wrappers for the writers (zlib and gzip streams).
#pragma once

#include <cstdint>
#include <vector>

namespace engine::formats {

// Empty on failure.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& data);
std::vector<uint8_t> gzipCompress(const std::vector<uint8_t>& data);

}  // namespace engine::formats
