// Sprite-frame lists: property lists naming the pictures packed in one
// texture. Layout of the file (the schema the sprite-frame cache reads):
//
//   <dict>
//     <key>frames</key>
//     <dict>
//       <key>NAME</key>
//       <dict>
//         <key>frame</key>      <string>{{x,y},{w,h}}</string>   rect in texture pixels, origin top-left
//         <key>offset</key>     <string>{x,y}</string>           centre of the trimmed picture minus centre of the
//         untrimmed one (y up) <key>rotated</key>    <true/> | <false/>                stored turned 90° clockwise
//         <key>sourceSize</key> <string>{w,h}</string>            untrimmed size
//       </dict>
//       ...
//     </dict>
//     <key>metadata</key>
//     <dict>
//       <key>format</key>          <integer>2</integer>
//       <key>textureFileName</key> <string>sheet.png</string>     relative to the list's folder
//       <key>size</key>            <string>{w,h}</string>         texture size in pixels
//     </dict>
//   </dict>
//
// The reader also accepts "rect" for "frame". For a rotated frame, w and h
// are the upright picture's size (the stored area is h wide and w high).
#pragma once

#include <string>
#include <vector>

#include "engine/formats/plist.h"

namespace engine::formats {

struct FrameEntry {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  bool rotated = false;
  float offsetX = 0, offsetY = 0;
  // Untrimmed size; 0 means the rect size.
  int sourceWidth = 0, sourceHeight = 0;
};

struct FrameList {
  std::vector<FrameEntry> frames;
  std::string textureFileName;
  int textureWidth = 0, textureHeight = 0;
};

PlistValue frameListToPlist(const FrameList& list);
std::string frameListToXml(const FrameList& list);
bool writeFrameList(const std::string& path, const FrameList& list);

// "{{x,y},{w,h}}", "{x,y}", "{w,h}" texts (numbers without trailing zeros).
std::string rectText(float x, float y, float w, float h);
std::string pairText(float a, float b);

}  // namespace engine::formats
