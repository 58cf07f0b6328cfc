// The screenshot gallery: qv_gallery DIR [--resources RES]
// Plays the game headless on a fresh data folder through every screen and
// overlay and writes one PNG of each (DIR/<nn>_<name>.png) and a contact
// sheet of them all (DIR/contact-sheet.png). Exits 1 when a screen did not
// come or a picture looks wrong.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/gallery/Gallery.h"

int main(int argc, char** argv) {
  std::string out, resources = QV_GALLERY_RES;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--resources" && i + 1 < argc) {
      resources = argv[++i];
    } else if (a == "--help" || a == "-h" || (!a.empty() && a[0] == '-')) {
      std::fprintf(stderr, "usage: %s DIR [--resources RES]\n", argv[0]);
      return a == "--help" || a == "-h" ? 0 : 2;
    } else {
      out = a;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: %s DIR [--resources RES]\n", argv[0]);
    return 2;
  }
  // No window and no sound card: the frames go to an off-screen surface.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (!resources.empty() && resources.back() != '/') resources += '/';
  gallery::Result result = gallery::run(resources, out);
  for (const std::string& f : result.faults) std::fprintf(stderr, "qv_gallery: %s\n", f.c_str());
  std::printf("qv_gallery: %zu pictures and the contact sheet in %s, %zu faults\n", result.shots.size(), out.c_str(),
              result.faults.size());
  SDL_Quit();
  return result.faults.empty() ? 0 : 1;
}
