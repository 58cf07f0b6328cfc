// The sprite-frame cache: named frames registered from sprite-frame lists
// (property lists, schema in engine/formats/sprite_sheet.h) or one by one.
// Render thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/formats/plist.h"
#include "engine/scene/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
 public:
  static SpriteFrameCache& instance();
  // Forgets every frame and list (tests).
  static void reset();

  // Registers the frames of a list on its texture: the list's
  // metadata/textureFileName keyed by the list's folder, or else the list's
  // path with ".png" for ".plist". Adding the same list again refreshes its
  // frames. Returns false (logged) when the list cannot be read.
  bool addList(const std::string& plist);
  // The same on the texture loaded from `textureFile` (a key as the game
  // passes it).
  bool addList(const std::string& plist, const std::string& textureFile);
  bool addList(const std::string& plist, Texture* texture);
  // From a list already parsed; `listName` identifies it for removeList.
  bool addList(const formats::PlistValue& root, Texture* texture, const std::string& listName);
  bool hasList(const std::string& plist) const;

  // Registers one frame under a name (replacing what was there).
  void addFrame(const std::string& name, SpriteFrame* frame);
  // The frame or null.
  SpriteFrame* find(const std::string& name) const;
  // Whether a missing frame name is asked for the first time since the last
  // reset, so that each one is logged once.
  bool firstMiss(const std::string& name) { return missesLogged_.insert(name).second; }

  // Removes exactly the frames that list registered and that are still the
  // ones it registered (a later list may have replaced some names).
  void removeList(const std::string& plist);
  void removeFrame(const std::string& name);
  void removeAll();
  std::size_t count() const { return frames_.size(); }

 private:
  SpriteFrameCache() = default;
  struct Entry {
    RefPtr<SpriteFrame> frame;
    std::string list;  // "" for single frames
  };
  std::map<std::string, Entry> frames_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::set<std::string> missesLogged_;
};

// Parses "{{x,y},{w,h}}" / "{x,y}" texts: the numbers in order. Returns how
// many were found (at most `max`); a number that is not finite or does not
// fit a float ends the list.
int parseNumbers(const std::string& text, float* out, int max);

}  // namespace engine
