// Pictures asked for ahead of the screen that builds with them. The screen
// before asks for them while it runs; they are decoded on the texture
// cache's loader thread, so the next screen's build finds them in the cache
// and its first frame decodes nothing. A picture already cached is in at
// once; a failed load counts as in too (the build then loads it itself and
// gets the placeholder, as without the ask).
//
// Render thread only.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace quvora {

// The texture-cache keys of a bitmap font's page pictures (the font is
// parsed now if nobody used it before); none when the font is missing.
std::vector<std::string> fontPagePictures(const std::string& fntFile);
// Images of the view-size folder by name, then the page pictures of fonts.
std::vector<std::string> viewPictures(std::initializer_list<const char*> images,
                                      std::initializer_list<const char*> fonts = {});

class qvPicturesAhead {
 public:
  // One asynchronous load: `done` is called once, on the render thread,
  // with the texture or null.
  using Done = std::function<void(engine::Texture*)>;
  using Requester = std::function<void(const std::string& key, Done done)>;

  qvPicturesAhead();
  // Loads still out land in the cache all the same; only the counting stops.
  ~qvPicturesAhead();
  qvPicturesAhead(const qvPicturesAhead&) = delete;
  qvPicturesAhead& operator=(const qvPicturesAhead&) = delete;

  // Asks for each picture once (the texture cache's asynchronous load unless
  // another requester is given); empty keys and repeats are skipped.
  void request(const std::vector<std::string>& keys, const Requester& requester = {});
  // The same at the start of the next frame: for a screen built while the
  // one before it is still up, which drops some of these pictures from the
  // cache as it goes at the end of this frame.
  void requestNextFrame(std::vector<std::string> keys);
  int asked() const;
  int arrived() const;
  bool allIn() const { return arrived() >= asked(); }
  // Waits (without decoding on this thread) for what is still out and takes
  // it in now: for a screen that must move on in this very frame.
  void finishNow();
  // Nobody will build with them after all: each picture this ask brought
  // into the cache that no node holds now is dropped from it, and so is one
  // that arrives later with nobody holding it.
  void letGo();

 private:
  struct State;
  static void ask(const std::shared_ptr<State>& state, const std::vector<std::string>& keys,
                  const Requester& requester);
  std::shared_ptr<State> state_;
};

}  // namespace quvora
