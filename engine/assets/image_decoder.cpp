#include "engine/assets/image_decoder.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>

#include "engine/platform/file_utils.h"

namespace engine {

namespace {

// SDL_image initialises its codec libraries lazily; do it once, under a
// lock, so that two threads never race on it.
void initCodecs() {
  static std::once_flag once;
  std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

DecodedImage fromRw(SDL_RWops* rw, std::string* error) {
  DecodedImage out;
  if (!rw) {
    if (error) *error = SDL_GetError();
    return out;
  }
  initCodecs();
  SDL_Surface* surface = IMG_Load_RW(rw, 1);
  if (!surface) {
    if (error) *error = IMG_GetError();
    return out;
  }
  // Most pictures decode as RGBA already: their rows are copied out as they
  // are, without a converted surface held beside the decoded one (a third
  // copy of the picture at the moment of the decode). A colour key or a
  // palette needs the surface conversion, which turns the key into alpha.
  SDL_Surface* rgba = surface;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_HasColorKey(surface)) {
    rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
  }
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return out;
  }
  if (rgba->w <= 0 || rgba->h <= 0) {
    SDL_FreeSurface(rgba);
    if (error) *error = "empty image";
    return out;
  }
  out.width = rgba->w;
  out.height = rgba->h;
  const std::size_t stride = static_cast<std::size_t>(out.width) * 4;
  out.rgba.resize(stride * static_cast<std::size_t>(out.height));
  SDL_LockSurface(rgba);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(
        out.rgba.data() + stride * static_cast<std::size_t>(y),
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch),
        stride);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return out;
}

}  // namespace

DecodedImage decodeImageFile(const std::string& path, std::string* error) {
  if (refuseNulName(path, "image")) {
    if (error) *error = "the file name holds a NUL byte";
    return DecodedImage{};
  }
  return fromRw(SDL_RWFromFile(path.c_str(), "rb"), error);
}

DecodedImage decodeImageBytes(const void* data, std::size_t size, std::string* error) {
  // SDL takes the size as an int, so a larger block is refused before the cast below could change
  // its value.
  if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
    if (error) *error = "no data";
    return {};
  }
  return fromRw(SDL_RWFromConstMem(data, static_cast<int>(size)), error);
}

void endDecoderThread() { SDL_TLSCleanup(); }

}  // namespace engine
