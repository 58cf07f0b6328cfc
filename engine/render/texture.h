// A texture: an image of a given pixel size. The pixels are RGBA8 with
// straight alpha, top row first. The render backend keeps its own copy in
// `backendData`, which it rebuilds when `revision` changes.
//
// A texture whose pixels can be made again from what is behind it (an image
// file) lets its own copy go once the backend holds one: every picture would
// otherwise be held twice. The pixels come back from the source when they
// are asked for again (a device reset, a reader of the pixels).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace engine {

class Texture : public Ref {
 public:
  // Backend-owned data attached to a texture (for example an SDL texture).
  struct BackendData {
    virtual ~BackendData() = default;
    // Copies the device's image into the texture (setPixelsFromDevice);
    // false when the device has none.
    virtual bool readBack(Texture& t) { return false; }
    uint32_t revision = 0;
    // Set by the backend to tell its own kind of data apart.
    const void* kind = nullptr;
  };

  // Autoreleased. A placeholder has a size but no pixels (drawn as a flat
  // colour by the backends).
  static Texture* createPlaceholder(int width, int height, std::string key = "");
  // Autoreleased; `rgba` holds width*height*4 bytes.
  static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba, std::string key = "");

  int pixelsWide() const { return width_; }
  int pixelsHigh() const { return height_; }
  Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
  const std::string& key() const { return key_; }
  void setKey(std::string key) { key_ = std::move(key); }

  // Whether the texture has an image (held here, on the device, or let go
  // and restorable from its source).
  bool hasPixels() const { return !pixels_.empty() || deviceNewer_ || released_; }
  // When the device holds a newer image (a render texture drawn into), it
  // is read back first; pixels let go are made again from the source
  // (blocking: a decode from the file).
  const std::vector<uint8_t>& pixels() const;
  // Replaces the image (reload, re-render); bumps the revision.
  void setPixels(int width, int height, std::vector<uint8_t> rgba);
  // Bumped by every change of the image or of how it is sampled.
  uint32_t revision() const { return revision_; }
  // Bumped only by changes of the image itself: a backend that has this one
  // uploaded needs no pixels to follow a change of sampling.
  uint32_t pixelRevision() const { return pixelRevision_; }

  // Set by whoever made the texture when the reloader makes exactly these
  // pixels again from a source that stays (the image file): the pixels here
  // may then go once the backend has its copy. Off by default: generated
  // images have nothing to come back from.
  void setRestorable(bool on) { restorable_ = on; }
  bool isRestorable() const { return restorable_ && reloader_ != nullptr; }
  // The backend has its own copy of the current pixels: a restorable
  // texture lets its copy go.
  void releasePixels();
  bool isReleased() const { return released_; }
  // Makes pixels let go again from the source; true when the pixels are
  // here (then or already). False, with the reloader's log line, when the
  // source is gone: the texture then has no image (drawn as a placeholder).
  bool restorePixels();

  // Render targets: the backend drew into its copy, which is now the image
  // (the pixels here are older until read back); bumps the revision.
  void markDeviceNewer();
  bool isDeviceNewer() const { return deviceNewer_; }
  // The backend's read-back of that image; keeps the revision.
  void setPixelsFromDevice(std::vector<uint8_t> rgba);

  // Linear (true) or nearest (false) sampling.
  void setAntiAlias(bool on) {
    antiAlias_ = on;
    ++revision_;
  }
  bool isAntiAlias() const { return antiAlias_; }

  // How the texture rebuilds its pixels after a device reset or a reload of
  // everything: set by whoever made it (file loader, label renderer).
  void setReloader(std::function<bool(Texture&)> fn) { reloader_ = std::move(fn); }
  bool reload();

  std::unique_ptr<BackendData> backendData;

 private:
  Texture(int w, int h, std::vector<uint8_t> rgba, std::string key);

  int width_ = 0, height_ = 0;
  std::string key_;
  std::vector<uint8_t> pixels_;
  uint32_t revision_ = 1;
  uint32_t pixelRevision_ = 1;
  bool antiAlias_ = true;
  bool deviceNewer_ = false;
  bool restorable_ = false;
  bool released_ = false;
  bool reloading_ = false;
  std::function<bool(Texture&)> reloader_;
};

}  // namespace engine
