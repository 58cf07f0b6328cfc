// The screenshot gallery: the real application booted headless on a fresh
// data folder, walked through every screen and overlay by taps as a player
// makes them, one PNG of each in a fixed state and a contact sheet of them
// all, so the whole game can be looked at at once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/formats/image.h"

namespace engine {
class SdlRenderBackend;
}

namespace gallery {

struct Shot {
  std::string name;  // file name without ".png"
  std::string what;  // what it shows
  engine::formats::Image image;
};

struct Result {
  std::vector<Shot> shots;
  // Screens that did not come or pictures that look wrong; empty when all is well.
  std::vector<std::string> faults;
};

// Told of every shot as it is taken, while its screen is still up: the
// shot's name and the renderer that drew it (a test looks at the nodes then).
using ShotHook = std::function<void(const std::string& name, engine::SdlRenderBackend& renderer)>;

// Walks the game with the resource tree `resources` and writes "<nn>_<name>.png"
// for every shot and "contact-sheet.png" into `outDir`.
Result run(const std::string& resources, const std::string& outDir, const ShotHook& atShot = {});

// The thumbnails of `shots` in rows of `columns`, each with its name under it.
engine::formats::Image contactSheet(const std::vector<Shot>& shots, int columns);

// Why a screenshot cannot be the screen it names: empty when it can. A
// blank or almost single-coloured frame is no screen.
std::string looksWrong(const engine::formats::Image& image);

}  // namespace gallery
