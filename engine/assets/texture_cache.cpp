#include "engine/assets/texture_cache.h"

#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/assets/image_decoder.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/file_utils.h"

namespace engine {

// --- keys ---------------------------------------------------------------------

std::string normalizeKey(const std::string& path) {
  // Joins the segments that are neither empty nor ".": "a//b/./c.png" becomes "a/b/c.png" and
  // "/x/" becomes "/x". A ".." is kept as it stands.
  std::string out;
  out.reserve(path.size());
  const bool absolute = !path.empty() && path[0] == '/';
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string_view seg(path.data() + i, j - i);
    if (!seg.empty() && seg != ".") {
      if (!out.empty() || absolute) out.push_back('/');
      out.append(seg);
    }
    i = j + 1;
  }
  if (out.empty() && absolute) out = "/";
  return out;
}

// Resolves a name against the folder of the file that mentions it: "ui/menu.plist" with
// "img/a.png" gives "ui/img/a.png". An absolute name, or an owner without a folder, leaves just
// the name.
std::string derivedKey(const std::string& ownerFile, const std::string& name) {
  if (!name.empty() && name[0] == '/') return normalizeKey(name);
  std::string owner = normalizeKey(ownerFile);
  std::size_t slash = owner.rfind('/');
  if (slash == std::string::npos) return normalizeKey(name);
  return normalizeKey(owner.substr(0, slash + 1) + name);
}

// --- pumps --------------------------------------------------------------------

namespace {

// A target for the scheduler's frame updates of the incremental reload.
class ReloadPump : public Ref {};

TextureCache* g_cache = nullptr;

}  // namespace

TextureCache& TextureCache::instance() {
  // Never destroyed: textures may outlive static destruction order.
  if (!g_cache) g_cache = new TextureCache();
  return *g_cache;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so that the loader cannot miss it between testing its condition and going
    // to sleep. Jobs still queued are not decoded.
    stop_ = true;
  }
  wake_.notify_all();
  if (loader_.joinable()) loader_.join();
}

void TextureCache::reset() {
  TextureCache& c = instance();
  c.waitForLoader();
  {
    std::lock_guard<std::mutex> lock(c.mutex_);
    c.jobs_.clear();
  }
  c.requests_.clear();
  if (c.reloadPump_) Director::instance().scheduler().removeFrameUpdate(c.reloadPump_);
  c.reloadPump_ = nullptr;
  c.reloadList_.clear();
  c.reloadDone_ = 0;
  c.textures_.clear();
  c.misses_ = 0;
  c.decodes_ = 0;
  c.loggedMisses_.clear();
}

void TextureCache::shutdown() {
  if (!g_cache) return;
  TextureCache& c = *g_cache;
  std::deque<std::shared_ptr<Request>> dropped;
  {
    std::lock_guard<std::mutex> lock(c.mutex_);
    c.stop_ = true;
    dropped.swap(c.jobs_);
  }
  c.wake_.notify_all();
  if (c.loader_.joinable()) c.loader_.join();
  {
    std::lock_guard<std::mutex> lock(c.mutex_);
    c.stop_ = false;
    c.busy_ = false;
  }
  c.idle_.notify_all();
  // The completions hold their targets: they go here, on the render thread.
  c.requests_.clear();
}

void TextureCache::registerWithDirector() {
  Director::instance().setTextureReloader([] { TextureCache::instance().reloadAll(); });
}

// --- synchronous ----------------------------------------------------------------

Texture* TextureCache::placeholder() {
  if (!placeholder_) {
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {255, 0, 255, 255});
    placeholder_ = Texture::createFromPixels(2, 2, std::move(px), "(missing)");
  }
  return placeholder_;
}

// Counts each failure but logs a key once. The placeholder is not stored under the key, so a later
// load() looks for the file again.
void TextureCache::noteMiss(const std::string& key, const std::string& why) {
  ++misses_;
  if (loggedMisses_.insert(key).second) log("TextureCache: cannot load image \"%s\": %s", key.c_str(), why.c_str());
}

Texture* TextureCache::makeTexture(const std::string& key, const std::string& fullPath, int w, int h,
                                   std::vector<uint8_t> rgba) {
  Texture* t = Texture::createFromPixels(w, h, std::move(rgba), key);
  t->setReloader([fullPath, key](Texture& tex) {
    std::string error;
    DecodedImage img = decodeImageFile(fullPath, &error);
    if (!img.ok()) {
      log("TextureCache: cannot reload \"%s\": %s", key.c_str(), error.c_str());
      return false;
    }
    tex.setPixels(img.width, img.height, std::move(img.rgba));
    return true;
  });
  // The file stays: the renderer's copy is enough once it has one.
  t->setRestorable(true);
  textures_[key] = t;
  return t;
}

Texture* TextureCache::find(const std::string& key) const {
  auto it = textures_.find(normalizeKey(key));
  return it == textures_.end() ? nullptr : it->second.get();
}

Texture* TextureCache::load(const std::string& path) {
  const std::string key = normalizeKey(path);
  auto it = textures_.find(key);
  if (it != textures_.end()) return it->second;
  registerWithDirector();
  if (key.empty()) {
    noteMiss(key, "empty path");
    return placeholder();
  }
  const std::string full = FileUtils::instance().fullPathForFilename(key);
  if (full.empty()) {
    noteMiss(key, "outside the resource folders");
    return placeholder();
  }
  std::string error;
  ++decodes_;
  DecodedImage img = decodeImageFile(full, &error);
  if (!img.ok()) {
    noteMiss(key, error);
    return placeholder();
  }
  return makeTexture(key, full, img.width, img.height, std::move(img.rgba));
}

void TextureCache::add(const std::string& key, Texture* texture) {
  if (!texture) return;
  textures_[normalizeKey(key)] = texture;
}

void TextureCache::remove(const std::string& key) {
  auto it = textures_.find(normalizeKey(key));
  if (it == textures_.end()) return;
  RefPtr<Texture> keep = it->second;  // released after the erase
  textures_.erase(it);
}

void TextureCache::remove(Texture* texture) {
  for (auto it = textures_.begin(); it != textures_.end(); ++it) {
    if (it->second.get() == texture) {
      RefPtr<Texture> keep = it->second;
      textures_.erase(it);
      return;
    }
  }
}

void TextureCache::removeAll() {
  // Swapped out so that textures_ is already empty when the references in `old` are released.
  std::map<std::string, RefPtr<Texture>> old;
  old.swap(textures_);
}

std::vector<std::string> TextureCache::keys() const {
  std::vector<std::string> out;
  for (const auto& [k, t] : textures_) out.push_back(k);
  return out;
}

// --- asynchronous ---------------------------------------------------------------

void TextureCache::ensureLoader() {
#ifdef __GLIBC__
  // A thread of its own would get a malloc arena of its own, which holds on
  // to the decodes' freed buffers: 5 MiB more resident on the way into the
  // first battle than decoding on the render thread. One arena for the
  // process keeps them reusable (trimming every arena instead makes the
  // render thread fault its next large allocations in again).
  static const bool oneArena = mallopt(M_ARENA_MAX, 1) != 0;
  (void)oneArena;
#endif
  if (!loader_.joinable()) loader_ = std::thread([this] { loaderMain(); });
}

void TextureCache::loadAsync(const std::string& path, Completion done) {
  const std::string key = normalizeKey(path);
  registerWithDirector();
  if (Texture* cached = find(key)) {
    RefPtr<Texture> keep(cached);
    if (done) done(cached);
    return;
  }
  auto req = std::make_shared<Request>();
  req->key = key;
  req->done = std::move(done);
  req->fullPath = key.empty() ? "" : FileUtils::instance().fullPathForFilename(key);
  req->deliverTo = Director::instance().scheduler().handle();
  requests_.push_back(req);
  if (req->fullPath.empty()) {
    // Nothing to decode: it fails on the loader's turn, keeping the order.
    std::lock_guard<std::mutex> lock(mutex_);
    req->ready = true;
    req->error = key.empty() ? "empty path" : "outside the resource folders";
    req->deliverTo->post([] { TextureCache::instance().deliverReady(); });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(req);
    ensureLoader();
  }
  wake_.notify_one();
}

void TextureCache::loaderMain() {
  for (;;) {
    std::shared_ptr<Request> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) {
        endDecoderThread();
        return;
      }
      job = jobs_.front();
      jobs_.pop_front();
      busy_ = true;
    }
    std::string error;
    DecodedImage img = decodeImageFile(job->fullPath, &error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->ok = img.ok();
      job->error = std::move(error);
      job->width = img.width;
      job->height = img.height;
      job->rgba = std::move(img.rgba);
      job->ready = true;
      // Posted under the lock so that waitForLoader() returns only after the
      // delivery is queued; never through Director::instance(), which would
      // make a director on this thread once the render thread's is gone.
      job->deliverTo->post([] { TextureCache::instance().deliverReady(); });
      // The request (and what its completion holds) belongs to the render
      // thread from here on: never let the last reference go on this one.
      job.reset();
      busy_ = false;
    }
    idle_.notify_all();
  }
}

// Returns when decoding is done, not when completions have run: those wait for the scheduler to
// run the posted deliveries.
void TextureCache::waitForLoader() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::size_t TextureCache::pendingCount() const { return requests_.size(); }

void TextureCache::finishLoads(const std::function<bool()>& enough) {
  for (;;) {
    deliverReady();
    if (requests_.empty() || (enough && enough())) return;
    const std::shared_ptr<Request> next = requests_.front();
    std::unique_lock<std::mutex> lock(mutex_);
    // A request still queued with no loader to take it (stopped between a
    // shutdown and the next load) would never be ready.
    if (!next->ready && !loader_.joinable()) return;
    idle_.wait(lock, [&next] { return next->ready; });
  }
}

void TextureCache::deliverReady() {
  while (!requests_.empty()) {
    std::shared_ptr<Request> req = requests_.front();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the front request is looked at, so one still decoding holds back finished ones behind
      // it and the order is kept.
      if (!req->ready) return;
    }
    // Taken off before its completion runs, so a completion that starts another load finds the
    // queue in order.
    requests_.pop_front();
    RefPtr<Texture> tex;
    if (Texture* cached = find(req->key)) {
      tex = cached;  // loaded meanwhile (synchronously or by an earlier request)
    } else if (req->ok) {
      tex = makeTexture(req->key, req->fullPath, req->width, req->height, std::move(req->rgba));
    } else {
      // The completion gets null for a failed image, where load() would return the placeholder.
      noteMiss(req->key, req->error);
    }
    if (req->done) req->done(tex.get());
  }
}

// --- reload -----------------------------------------------------------------------

void TextureCache::reloadAll() {
  // Works on a copy that holds references, so the loop does not depend on textures_ staying
  // unchanged during the reloads.
  std::vector<RefPtr<Texture>> all;
  for (const auto& [k, t] : textures_) all.push_back(t);
  for (auto& t : all) t->reload();
}

void TextureCache::startIncrementalReload(int perFrame) {
  Scheduler& sched = Director::instance().scheduler();
  // A reload under way is dropped and begun again from the textures cached now; those cached later
  // are not in the list.
  if (reloadPump_) sched.removeFrameUpdate(reloadPump_);
  reloadList_.clear();
  for (const auto& [k, t] : textures_) reloadList_.push_back(t);
  reloadDone_ = 0;
  // At least one per frame, or reloadStep would make no progress and the pump would stay
  // registered.
  reloadPerFrame_ = std::max(1, perFrame);
  if (reloadList_.empty()) {
    reloadPump_ = nullptr;
    return;
  }
  // The pump only identifies the frame update to the scheduler. While it is set a reload is
  // running, which reloadProgress() relies on.
  reloadPump_ = RefPtr<Ref>::adopt(new ReloadPump());
  sched.addFrameUpdate(
      reloadPump_, [](float) { TextureCache::instance().reloadStep(); }, 0, false);
}

void TextureCache::reloadStep() {
  // With 10 textures and 4 per frame the calls reload 4, 4 and 2, and the third also ends the run
  // below.
  for (int i = 0; i < reloadPerFrame_ && reloadDone_ < reloadList_.size(); ++i) reloadList_[reloadDone_++]->reload();
  if (reloadDone_ >= reloadList_.size()) {
    // Unregistered before the pointer is cleared, since the scheduler needs it to find the update.
    if (reloadPump_) Director::instance().scheduler().removeFrameUpdate(reloadPump_);
    reloadPump_ = nullptr;
    reloadList_.clear();
  }
}

float TextureCache::reloadProgress() const {
  // No pump means nothing is left to reload, which counts as complete. During a run, 3 of 12 done
  // gives 0.25.
  if (!reloadPump_ || reloadList_.empty()) return 1.0f;
  return static_cast<float>(reloadDone_) / static_cast<float>(reloadList_.size());
}

}  // namespace engine
