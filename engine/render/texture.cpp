#include "engine/render/texture.h"

namespace engine {

Texture::Texture(int w, int h, std::vector<uint8_t> rgba, std::string key)
    : width_(w), height_(h), key_(std::move(key)), pixels_(std::move(rgba)) {
  // The asynchronous loader only decodes pixels on its thread; textures are
  // made, drawn and dropped on the render thread alone.
  keepOnRenderThread();
}

Texture* Texture::createPlaceholder(int width, int height, std::string key) {
  auto* t = new Texture(width, height, {}, std::move(key));
  t->autorelease();
  return t;
}

Texture* Texture::createFromPixels(int width, int height, std::vector<uint8_t> rgba, std::string key) {
  // A wrong byte count gives a texture with its size but no pixels; 2 by 2 needs 16 bytes.
  if (rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) rgba.clear();
  auto* t = new Texture(width, height, std::move(rgba), std::move(key));
  t->autorelease();
  return t;
}

void Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  deviceNewer_ = false;
  released_ = false;
  // Pixels from anywhere but the source cannot be made again from it.
  if (!reloading_) restorable_ = false;
  ++revision_;
  ++pixelRevision_;
}

const std::vector<uint8_t>& Texture::pixels() const {
  if (released_) const_cast<Texture*>(this)->restorePixels();
  if (deviceNewer_) {
    auto* self = const_cast<Texture*>(this);
    if (!backendData || !backendData->readBack(*self)) self->deviceNewer_ = false;  // the device lost it
  }
  return pixels_;
}

void Texture::markDeviceNewer() {
  deviceNewer_ = true;
  ++revision_;
  ++pixelRevision_;
}

void Texture::setPixelsFromDevice(std::vector<uint8_t> rgba) {
  if (rgba.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4)
    pixels_ = std::move(rgba);
  deviceNewer_ = false;
}

void Texture::releasePixels() {
  if (!isRestorable() || deviceNewer_ || pixels_.empty()) return;
  // swap, not clear: the buffer itself goes back to the allocator.
  std::vector<uint8_t>().swap(pixels_);
  released_ = true;
}

bool Texture::restorePixels() {
  if (!released_) return !pixels_.empty() || deviceNewer_;
  // The same picture from the same file: the revision moves on all the same
  // (setPixels), so a backend uploads what came back.
  const bool ok = reload();
  released_ = false;
  return ok && !pixels_.empty();
}

bool Texture::reload() {
  if (!reloader_) return false;
  reloading_ = true;
  const bool ok = reloader_(*this);
  reloading_ = false;
  return ok;
}

}  // namespace engine
