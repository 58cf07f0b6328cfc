/*
 * Builds the property list for a sprite-frame list, with one dictionary per frame and a metadata
 * dictionary, and writes it through the plist writer. Rectangles, offsets and sizes are stored as
 * brace texts made by pairText and rectText, not as numbers.
 */
#include "engine/formats/sprite_sheet.h"

#include "engine/formats/plist.h"

namespace engine::formats {

std::string pairText(float a, float b) { return "{" + numberText(a) + "," + numberText(b) + "}"; }

// For example 1, 2, 30, 40 gives {{1,2},{30,40}}.
std::string rectText(float x, float y, float w, float h) { return "{" + pairText(x, y) + "," + pairText(w, h) + "}"; }

PlistValue frameListToPlist(const FrameList& list) {
  PlistValue root = PlistValue::dict();
  PlistValue& frames = root.set("frames", PlistValue::dict());
  for (const FrameEntry& f : list.frames) {
    PlistValue entry = PlistValue::dict();
    entry.set("frame", PlistValue::string(rectText(static_cast<float>(f.x), static_cast<float>(f.y),
                                                   static_cast<float>(f.width), static_cast<float>(f.height))));
    entry.set("offset", PlistValue::string(pairText(f.offsetX, f.offsetY)));
    entry.set("rotated", PlistValue::boolean(f.rotated));
    int sw = f.sourceWidth > 0 ? f.sourceWidth : f.width;
    int sh = f.sourceHeight > 0 ? f.sourceHeight : f.height;
    entry.set("sourceSize", PlistValue::string(pairText(static_cast<float>(sw), static_cast<float>(sh))));
    // Names act as keys: a second frame with the same name replaces the first and keeps its place.
    frames.set(f.name, std::move(entry));
  }
  // This can reallocate root's entries and leave the frames reference dangling, so the frames must
  // be filled before it.
  PlistValue& meta = root.set("metadata", PlistValue::dict());
  meta.set("format", PlistValue::integer(2));
  meta.set("textureFileName", PlistValue::string(list.textureFileName));
  meta.set("size",
           PlistValue::string(pairText(static_cast<float>(list.textureWidth), static_cast<float>(list.textureHeight))));
  return root;
}

std::string frameListToXml(const FrameList& list) { return plistToXml(frameListToPlist(list)); }

bool writeFrameList(const std::string& path, const FrameList& list) { return writePlist(path, frameListToPlist(list)); }

}  // namespace engine::formats
