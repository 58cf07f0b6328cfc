/*
 * Holds the pixel operations of Image and turns images into files. PNG is assembled here:
 * encodePng lays out the rows, compresses them with zlib and frames them with chunk(), then
 * writePng passes the bytes to writeFile. JPEG takes another path, with SDL2_image encoding and
 * writing the file itself. Both refuse an image that fails valid().
 */
#include "engine/formats/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/base/log.h"

namespace engine::formats {

// A zero or negative side gives the empty 0 by 0 image, which valid() rejects, so neither writer
// produces a file from it.
Image::Image(int w, int h, Rgba fill) : width(w), height(h) {
  if (w <= 0 || h <= 0) {
    width = height = 0;
    return;
  }
  rgba.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    rgba[i] = fill.r;
    rgba[i + 1] = fill.g;
    rgba[i + 2] = fill.b;
    rgba[i + 3] = fill.a;
  }
}

// The fields are public, so the buffer can drift from the size; the encoders rely on this exact
// match when they read rows by pointer.
bool Image::valid() const {
  return width > 0 && height > 0 &&
         rgba.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void Image::setPixel(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  // Widened before multiplying so large images don't overflow int. In an image 4 wide, pixel (1,
  // 2) starts at byte (2 * 4 + 1) * 4 = 36.
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  rgba[i] = c.r;
  rgba[i + 1] = c.g;
  rgba[i + 2] = c.b;
  rgba[i + 3] = c.a;
}

Rgba Image::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Rgba(0, 0, 0, 0);
  std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  return Rgba(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

// The loop bounds are clamped first: x = -2 with w = 5 fills columns 0 to 2. A zero or negative w
// or h fills nothing.
void Image::fillRect(int x, int y, int w, int h, Rgba c) {
  for (int yy = std::max(0, y); yy < std::min(height, y + h); ++yy)
    for (int xx = std::max(0, x); xx < std::min(width, x + w); ++xx) setPixel(xx, yy, c);
}

// Pixels replace what was there, alpha included, with no blending. Clipping is left to setPixel,
// so x and y may be negative.
void Image::blit(const Image& src, int x, int y) {
  for (int yy = 0; yy < src.height; ++yy)
    for (int xx = 0; xx < src.width; ++xx) setPixel(x + xx, y + yy, src.pixel(xx, yy));
}

namespace {

// Most significant byte first, as PNG requires: 300 becomes 00 00 01 2C.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  // Taken after the length is written, because a PNG chunk's CRC covers the type and data but not
  // the length.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
  put32(out, static_cast<uint32_t>(crc));
}

// Missing parent folders are created; a failure shows when the file is
// written.
void makeParentFolder(const std::string& path) {
  std::error_code ec;
  std::filesystem::path p(path);
  // The error code overload keeps a failure from throwing.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
  if (!image.valid()) return {};
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  std::vector<uint8_t> raw;
  // One extra byte per row holds the filter type PNG expects before the pixels; a 2 by 2 image
  // takes (8 + 1) * 2 = 18 bytes.
  raw.reserve((stride + 1) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // filter: none
    const uint8_t* row = image.rgba.data() + stride * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + stride);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  // compress2 has replaced the upper bound in packedSize with the real length; without the cut,
  // unused bytes would end up in IDAT.
  packed.resize(packedSize);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(image.width));
  put32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
  chunk(out, "IHDR", header);
  chunk(out, "IDAT", packed);
  chunk(out, "IEND", {});
  return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  return writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// An existing file is truncated on opening, so a failed write doesn't leave the old contents
// behind.
bool writeFile(const std::string& path, const std::string& bytes) {
  makeParentFolder(path);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    engine::log("formats: cannot write \"%s\"", path.c_str());
    return false;
  }
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so the stream is tested again afterwards to catch errors
  // that appear only then.
  f.close();
  if (!f) {
    engine::log("formats: write failed for \"%s\"", path.c_str());
    return false;
  }
  return true;
}

bool writePng(const std::string& path, const Image& image) {
  std::vector<uint8_t> bytes = encodePng(image);
  if (bytes.empty()) {
    engine::log("formats: invalid image for \"%s\" (%dx%d)", path.c_str(), image.width, image.height);
    return false;
  }
  return writeFile(path, bytes);
}

bool writeJpeg(const std::string& path, const Image& image, int quality) {
  if (!image.valid()) {
    engine::log("formats: invalid image for \"%s\" (%dx%d)", path.c_str(), image.width, image.height);
    return false;
  }
  makeParentFolder(path);
  // The surface borrows the image's pixels instead of copying them, hence the const_cast; RGBA32
  // names the byte order in memory on either endianness.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    engine::log("formats: cannot wrap pixels for \"%s\": %s", path.c_str(), SDL_GetError());
    return false;
  }
  int rc = IMG_SaveJPG(s, path.c_str(), quality);
  // Freed before the result is checked so both outcomes release it; the borrowed pixels stay with
  // the image.
  SDL_FreeSurface(s);
  if (rc != 0) {
    engine::log("formats: cannot write \"%s\": %s", path.c_str(), IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace engine::formats
