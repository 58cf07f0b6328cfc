#include "framework/qvPicturesAhead.h"

#include <set>

#include "engine/assets/texture_cache.h"
#include "engine/director/director.h"
#include "engine/text/bitmap_font.h"
#include "framework/qvDevice.h"

namespace quvora {

namespace {

// Drops the cached picture when the cache is the only one holding it.
void dropIfUnheld(const std::string& key) {
  engine::TextureCache& cache = engine::TextureCache::instance();
  if (engine::Texture* t = cache.find(key); t && t->retainCount() == 1) cache.remove(key);
}

}  // namespace

std::vector<std::string> fontPagePictures(const std::string& fntFile) {
  std::vector<std::string> pages;
  if (engine::BitmapFont* font = engine::BitmapFont::load(fntFile))
    for (int i = 0; i < static_cast<int>(font->desc().pages.size()); ++i) pages.push_back(font->pageKey(i));
  return pages;
}

std::vector<std::string> viewPictures(std::initializer_list<const char*> images,
                                      std::initializer_list<const char*> fonts) {
  std::vector<std::string> keys;
  for (const char* name : images) keys.push_back(viewImagePath(name));
  for (const char* font : fonts)
    for (const std::string& page : fontPagePictures(font)) keys.push_back(page);
  return keys;
}

// Shared with the completions, which may come after the owner has gone.
struct qvPicturesAhead::State {
  int asked = 0;
  int arrived = 0;
  bool lettingGo = false;
  std::set<std::string> seen;
  // Asked for while not in the cache: the ones a let-go may drop.
  std::set<std::string> brought;
};

qvPicturesAhead::qvPicturesAhead() : state_(std::make_shared<State>()) {}

qvPicturesAhead::~qvPicturesAhead() = default;

int qvPicturesAhead::asked() const { return state_->asked; }

int qvPicturesAhead::arrived() const { return state_->arrived; }

void qvPicturesAhead::request(const std::vector<std::string>& keys, const Requester& requester) {
  ask(state_, keys, requester);
}

void qvPicturesAhead::requestNextFrame(std::vector<std::string> keys) {
  std::shared_ptr<State> state = state_;
  // Counted now, so that nobody takes the pictures for in before they are
  // asked for.
  ++state->asked;
  engine::Director::instance().scheduler().handle()->post([state, keys = std::move(keys)] {
    if (!state->lettingGo) ask(state, keys, {});
    --state->asked;
  });
}

void qvPicturesAhead::ask(const std::shared_ptr<State>& state_, const std::vector<std::string>& keys,
                          const Requester& requester) {
  engine::TextureCache& cache = engine::TextureCache::instance();
  for (const std::string& raw : keys) {
    const std::string key = engine::normalizeKey(raw);
    if (key.empty() || !state_->seen.insert(key).second) continue;
    if (!cache.contains(key)) state_->brought.insert(key);
    ++state_->asked;
    std::shared_ptr<State> state = state_;
    Done done = [state, key](engine::Texture*) {
      ++state->arrived;
      if (!state->lettingGo || !state->brought.count(key)) return;
      // The completion itself still holds the texture: look again once it
      // has let go.
      engine::Director::instance().scheduler().handle()->post([key] { dropIfUnheld(key); });
    };
    if (requester)
      requester(key, std::move(done));
    else
      cache.loadAsync(key, std::move(done));
  }
}

void qvPicturesAhead::finishNow() {
  if (allIn()) return;
  std::shared_ptr<State> state = state_;
  engine::TextureCache::instance().finishLoads([state] { return state->arrived >= state->asked; });
}

void qvPicturesAhead::letGo() {
  state_->lettingGo = true;
  for (const std::string& key : state_->brought) dropIfUnheld(key);
}

}  // namespace quvora
