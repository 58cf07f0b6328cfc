// Turns the manifest into the resource tree.
#pragma once

#include <string>
#include <vector>

namespace resgen {

struct Options {
  std::string manifest;
  std::string texts;
  std::string out;           // resource root to fill
  std::string font;          // TrueType font; empty = the manifest's system font
  std::string lame;          // MP3 encoder; empty = WAV bodies under the .mp3 names
  std::string contactSheet;  // optional PNG showing every picture
  std::string stamp;         // file touched after a successful run
  bool captions = false;     // file names and captions across the pictures (debugging)
};

struct Report {
  int written = 0;    // files created or changed
  int unchanged = 0;  // files left alone (same bytes)
  std::vector<std::string> errors;
};

Report generate(const Options& options);

}  // namespace resgen
