// Writing images: RGBA8 pixels (straight alpha, top row first) to PNG or
// JPEG files. Safe to call from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/color.h"

namespace engine::formats {

struct Image {
  int width = 0, height = 0;
  // width * height * 4 bytes, RGBA, row 0 at the top.
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h, Rgba fill = Rgba(0, 0, 0, 0));
  bool valid() const;
  void setPixel(int x, int y, Rgba c);
  Rgba pixel(int x, int y) const;
  // Fills the rectangle (clipped to the image).
  void fillRect(int x, int y, int w, int h, Rgba c);
  // Copies `src` with its top-left corner at (x, y) (clipped).
  void blit(const Image& src, int x, int y);
};

// PNG bytes of the image (colour type RGBA, 8 bits); empty when invalid.
std::vector<uint8_t> encodePng(const Image& image);
// Writes a PNG file, creating missing parent folders. Logs and returns
// false on failure.
bool writePng(const std::string& path, const Image& image);
// Writes a JPEG file (alpha dropped) through SDL2_image; quality 0..100.
bool writeJpeg(const std::string& path, const Image& image, int quality = 90);

// Writes bytes to a file, creating missing parent folders. Logs and returns
// false on failure.
bool writeFile(const std::string& path, const std::string& bytes);
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace engine::formats
