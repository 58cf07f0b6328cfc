// What every engine example shares: the desktop host's command line
// (--headless, --frames, --screenshot ...; see `game --help`) and an
// application that runs the example's scene. Each example is one scene.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/director/application.h"
#include "engine/director/director.h"
#include "engine/platform/host_entries.h"
#include "engine/render/texture.h"
#include "engine/scene/scene.h"
#include "host/desktop_host.h"

namespace examples {

// A plain square texture of one colour, so the examples need no files.
inline engine::Texture* square(int size, engine::Rgba c, const char* key) {
  std::vector<uint8_t> px(static_cast<std::size_t>(size * size) * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
  return engine::Texture::createFromPixels(size, size, std::move(px), key);
}

inline int run(int argc, char** argv, std::function<engine::Scene*()> makeScene) {
  std::string error;
  auto options = desktop::parseHostOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
  if (!options || options->help) {
    std::fprintf(stderr, "%s\n%s", error.c_str(), desktop::hostUsage(argv[0]).c_str());
    return options ? 0 : 2;
  }
  struct App : engine::Application {
    std::function<engine::Scene*()> make;
    bool onLaunched() override {
      engine::Director::instance().runWithScene(make());
      return true;
    }
  };
  static App* app = new App();  // lives as long as the process
  app->make = std::move(makeScene);
  desktop::GameHooks hooks;
  hooks.onLoad = engine::host::onLoad;
  hooks.rendererInit = [](int w, int h) {
    if (engine::Director::instance().hasView()) return engine::Director::instance().reloadAllTextures();
    engine::host::ensureView(static_cast<float>(w), static_cast<float>(h));
    app->run();
  };
  return desktop::runHost(*options, hooks);
}

}  // namespace examples
