// The texture cache: every image the game shows is loaded through it, once,
// and found again by its key.
//
// Keys are the paths as the game passes them, normalised only by dropping
// "." segments and repeated "/" ("v3//a.png" and "./v3/a.png" are
// "v3/a.png"). Images named inside other files (tileset images, font pages,
// particle textures) are keyed by the folder of the file that names them
// plus the image name: see derivedKey().
//
// A missing or undecodable image is logged once per path and counted; a
// synchronous load then returns the shared placeholder texture (2 × 2
// magenta), never null. Textures are reference counted: sprites keep theirs
// after the cache lets go.
//
// Asynchronous loads decode on one loader thread; the completions run on the
// render thread (through the scheduler's posted tasks) in the order the
// requests were made. A path that is already cached completes inside the
// loadAsync call itself. A failed load completes with null. Each request
// holds the handle of the scheduler current when it was made, so a decode
// that finishes after that director has gone is dropped, never posted into
// freed memory; shutdown() stops the loader before the director goes.
//
// Render thread only, except where said.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/texture.h"
#include "engine/sched/scheduler.h"

namespace engine {

// "./a//b/./c.png" → "a/b/c.png". ".." segments are kept as they are.
std::string normalizeKey(const std::string& path);
// The folder of `ownerFile` joined with `name`, normalised:
// derivedKey("map/map1.tmx", "map_spring.png") == "map/map_spring.png".
// An absolute `name` is kept (normalised).
std::string derivedKey(const std::string& ownerFile, const std::string& name);

class TextureCache {
 public:
  using Completion = std::function<void(Texture*)>;

  static TextureCache& instance();
  // Forgets every texture, pending request, miss and logged path (tests).
  // Waits for the loader thread to finish what it is decoding.
  static void reset();
  // Stops the loader thread and joins it (after the decode it is busy with);
  // requests not completed yet are dropped and their completions never run.
  // Before the director goes (host, runner, fixtures). A later loadAsync
  // starts the loader again.
  static void shutdown();

  // Synchronous; repeated calls return the same texture. Never null.
  Texture* load(const std::string& path);
  // The cached texture or null; loads nothing.
  Texture* find(const std::string& key) const;
  bool contains(const std::string& key) const { return find(key) != nullptr; }

  // Decodes on the loader thread; `done` runs on the render thread.
  void loadAsync(const std::string& path, Completion done);
  // The same with a member function; the target is retained until the
  // completion has run.
  template <class T>
  void loadAsync(const std::string& path, T* target, void (T::*fn)(Texture*)) {
    RefPtr<T> keep(target);
    loadAsync(path, [keep, fn](Texture* t) {
      if (keep) (keep.get()->*fn)(t);
    });
  }
  // Requests made and not completed yet.
  std::size_t pendingCount() const;
  // Blocks until the loader thread has decoded every queued request (their
  // completions then run at the start of the next frame). For tests and
  // shutdown.
  void waitForLoader();
  // For a screen that must move on in this frame with what it asked for:
  // runs the completions that are back, in request order, and waits for the
  // loader's next results until `enough()` holds or nothing is pending. The
  // render thread spends no time decoding here, only waiting.
  void finishLoads(const std::function<bool()>& enough);

  // Drops the entry; an absent key does nothing.
  void remove(const std::string& key);
  // Drops the entry holding this texture, if any.
  void remove(Texture* texture);
  void removeAll();
  // Puts a texture made elsewhere under a key (replacing what was there).
  void add(const std::string& key, Texture* texture);

  // Rebuilds every cached texture from its source now.
  void reloadAll();
  // Rebuilds the cached textures a few per frame; progress() goes from 0 to
  // 1 as frames pass (1 when nothing is being reloaded).
  void startIncrementalReload(int perFrame = 1);
  bool isReloading() const { return reloadPump_ != nullptr; }
  float reloadProgress() const;

  // The shared texture given for missing images.
  Texture* placeholder();
  // Failed loads since the start (or the last reset).
  std::size_t missCount() const { return misses_; }
  // Images decoded by synchronous loads (on the render thread) since the
  // start (or the last reset).
  std::size_t decodeCount() const { return decodes_; }
  std::size_t count() const { return textures_.size(); }
  std::vector<std::string> keys() const;

  // Installs reloadAll() as the director's texture reloader (done by every
  // load; exposed for the host after it resets the director).
  void registerWithDirector();

 private:
  TextureCache();
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;

  Texture* makeTexture(const std::string& key, const std::string& fullPath, int w, int h, std::vector<uint8_t> rgba);
  void noteMiss(const std::string& key, const std::string& why);
  void loaderMain();
  void ensureLoader();
  // Runs the completions whose results have arrived, in request order.
  void deliverReady();
  void reloadStep();

  std::map<std::string, RefPtr<Texture>> textures_;
  RefPtr<Texture> placeholder_;
  std::size_t misses_ = 0;
  std::size_t decodes_ = 0;
  std::set<std::string> loggedMisses_;

  // Async state. `requests_` (render thread) holds every request not yet
  // completed, oldest first; the loader fills in their results.
  struct Request {
    std::string key;
    Completion done;
    std::shared_ptr<SchedulerHandle> deliverTo;
    bool ready = false;
    bool ok = false;
    std::string fullPath;
    std::string error;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  std::deque<std::shared_ptr<Request>> requests_;

  mutable std::mutex mutex_;  // guards jobs_, busy_, stop_ and Request::ready/results
  std::condition_variable wake_, idle_;
  std::deque<std::shared_ptr<Request>> jobs_;
  bool busy_ = false;
  bool stop_ = false;
  std::thread loader_;

  // Incremental reload.
  RefPtr<Ref> reloadPump_;
  std::vector<RefPtr<Texture>> reloadList_;
  std::size_t reloadDone_ = 0;
  int reloadPerFrame_ = 1;
};

}  // namespace engine
