// Decoding image files (PNG, JPEG) into RGBA8 pixels with straight alpha,
// top row first. Safe to call from any thread (the texture cache's loader
// thread uses it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool ok() const { return width > 0 && height > 0 && !rgba.empty(); }
};

// Decodes a file; on failure returns an empty image and sets `error`.
DecodedImage decodeImageFile(const std::string& path, std::string* error = nullptr);
// Decodes bytes held in memory.
DecodedImage decodeImageBytes(const void* data, std::size_t size, std::string* error = nullptr);
// Frees what the decoder keeps per thread (SDL's error text); a thread that
// decoded calls it as it ends.
void endDecoderThread();

}  // namespace engine
