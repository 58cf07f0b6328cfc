/*
 * Registers named sprite frames from property lists and finds them by name. The overloads that
 * take a path read the file and pass the parsed list to the last one, which does the registering.
 * Two maps work together: frames_ gives each name its frame and the list that owns it, and lists_
 * gives each normalised list path the names it brought in. A name can change owner later, so
 * removing a list checks the owner in frames_ before erasing.
 */
#include "engine/assets/sprite_frame_cache.h"

#include <cmath>
#include <cstdlib>

#include "engine/assets/plist_reader.h"
#include "engine/assets/texture_cache.h"
#include "engine/base/log.h"
#include "engine/formats/checked_cast.h"

namespace engine {

using formats::PlistValue;

// Skips whatever cannot begin a number, so braces, commas and spaces need no grammar:
// "{{2,4},{30,16}}" gives 2, 4, 30, 16 and returns 4.
int parseNumbers(const std::string& text, float* out, int max) {
  int n = 0;
  const char* p = text.c_str();
  while (*p && n < max) {
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
      char* end = nullptr;
      double v = std::strtod(p, &end);
      // A lone sign or dot converts to nothing; stepping over it keeps the loop moving.
      if (end == p) {
        ++p;
        continue;
      }
      // A number past a float's range ends the list: the text is unreadable
      // from there on.
      if (!formats::toFloat(v, out[n])) return n;
      ++n;
      p = end;
    } else {
      ++p;
    }
  }
  return n;
}

namespace {
SpriteFrameCache* g_frames = nullptr;

// Prefers the image named in the metadata, taken relative to the list's folder. Without one it
// swaps the extension: "ui/menu.plist" gives "ui/menu.png".
std::string defaultTextureKey(const std::string& plist, const PlistValue& root) {
  if (const PlistValue* meta = root.find("metadata")) {
    std::string name = meta->getString("textureFileName");
    if (name.empty()) name = meta->getString("realTextureFileName");
    if (!name.empty()) return derivedKey(plist, name);
  }
  std::string key = normalizeKey(plist);
  std::size_t dot = key.rfind('.');
  std::size_t slash = key.rfind('/');
  // A dot counts only after the last slash, so "ui.v2/menu" becomes "ui.v2/menu.png" and the
  // folder name is not cut.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) key.resize(dot);
  return key + ".png";
}
}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
  if (!g_frames) g_frames = new SpriteFrameCache();
  return *g_frames;
}

void SpriteFrameCache::reset() {
  instance().removeAll();
  instance().missesLogged_.clear();
}

// The list-file overloads name the list by its path; the list reader
// normalises it and puts the placeholder in for a null texture.
bool SpriteFrameCache::addList(const std::string& plist) {
  PlistValue root;
  // The list is read before any texture is loaded: its metadata may name the image, and an
  // unreadable list then loads none.
  if (!loadPlistFile(normalizeKey(plist), root)) return false;
  return addList(root, TextureCache::instance().load(defaultTextureKey(plist, root)), plist);
}

bool SpriteFrameCache::addList(const std::string& plist, const std::string& textureFile) {
  PlistValue root;
  if (!loadPlistFile(normalizeKey(plist), root)) return false;
  return addList(root, TextureCache::instance().load(textureFile), plist);
}

bool SpriteFrameCache::addList(const std::string& plist, Texture* texture) {
  PlistValue root;
  if (!loadPlistFile(normalizeKey(plist), root)) return false;
  return addList(root, texture, plist);
}

bool SpriteFrameCache::addList(const PlistValue& root, Texture* texture, const std::string& listNameIn) {
  const std::string listName = normalizeKey(listNameIn);
  if (!texture) texture = TextureCache::instance().placeholder();
  const PlistValue* frames = root.find("frames");
  // Checked before removeList, so a malformed list leaves the frames of its earlier registration
  // in place.
  if (!root.isDict() || !frames || !frames->isDict()) {
    log("SpriteFrameCache: \"%s\" has no frames dictionary", listName.c_str());
    return false;
  }
  removeList(listName);  // adding a list again refreshes its frames
  std::vector<std::string>& names = lists_[listName];
  for (const auto& [name, f] : frames->entries()) {
    if (!f.isDict()) {
      log("SpriteFrameCache: frame \"%s\" in \"%s\" is not a dictionary; skipped", name.c_str(), listName.c_str());
      continue;
    }
    float r[4] = {0, 0, 0, 0};
    std::string rectText = f.getString("frame", f.getString("rect", f.getString("textureRect")));
    if (parseNumbers(rectText, r, 4) != 4 || r[2] < 0 || r[3] < 0) {
      log("SpriteFrameCache: frame \"%s\" in \"%s\" has a bad rect \"%s\"; skipped", name.c_str(), listName.c_str(),
          rectText.c_str());
      continue;
    }
    float off[2] = {0, 0};
    parseNumbers(f.getString("offset", f.getString("spriteOffset")), off, 2);
    float src[2] = {r[2], r[3]};
    // Without two positive numbers the source size is the rect's own. Both entries are set again
    // because parsing may have overwritten just the first.
    if (parseNumbers(f.getString("sourceSize", f.getString("spriteSourceSize")), src, 2) != 2 || src[0] <= 0 ||
        src[1] <= 0) {
      src[0] = r[2];
      src[1] = r[3];
    }
    bool rotated = f.getBool("rotated", f.getBool("textureRotated"));
    RefPtr<SpriteFrame> frame =
        SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rotated, Vec2(off[0], off[1]), Size(src[0], src[1]));
    // Takes the name over from any earlier owner. That owner's entry in lists_ still holds the
    // name, which removeList allows for.
    frames_[name] = Entry{frame, listName};
    names.push_back(name);
  }
  return true;
}

bool SpriteFrameCache::hasList(const std::string& plist) const { return lists_.count(normalizeKey(plist)) != 0; }

void SpriteFrameCache::addFrame(const std::string& name, SpriteFrame* frame) {
  if (!frame) return;
  // The replaced frame's list no longer owns this name, so removing that list leaves the new frame
  // alone.
  frames_[name] = Entry{frame, ""};
}

SpriteFrame* SpriteFrameCache::find(const std::string& name) const {
  auto it = frames_.find(name);
  return it == frames_.end() ? nullptr : it->second.frame.get();
}

void SpriteFrameCache::removeList(const std::string& plist) {
  auto it = lists_.find(normalizeKey(plist));
  if (it == lists_.end()) return;
  // The names and the key are taken out first, because erasing the entry destroys them.
  std::vector<std::string> names = std::move(it->second);
  const std::string list = it->first;
  lists_.erase(it);
  for (const std::string& n : names) {
    auto f = frames_.find(n);
    // If lists A and B both registered "coin", B later, removing A leaves B's frame. A name
    // already gone through removeFrame is passed over.
    if (f != frames_.end() && f->second.list == list) frames_.erase(f);
  }
}

void SpriteFrameCache::removeFrame(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeAll() {
  // The frames are released when `old` goes out of scope, after both maps are empty.
  std::map<std::string, Entry> old;
  old.swap(frames_);
  lists_.clear();
}

}  // namespace engine
