// A menu: three buttons made of two pictures each (normal and pressed). A
// tap on one runs its callback, which tints a square; the third is
// disabled. Run it in a window and click, or headless:
//   ./build/examples/example_menu --headless --frames 60 --screenshot shot.png
#include "engine/menu/menu.h"

#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "examples/example_host.h"

using namespace engine;

namespace {

// A button: a plain square, a darker one while the finger is on it.
TwoImageMenuItem* button(Rgba c, const char* key, MenuItem::Callback onTap) {
  Sprite* normal = Sprite::createWithTexture(examples::square(80, c, key));
  Sprite* pressed = Sprite::createWithTexture(examples::square(80, c, key));
  pressed->setColor({150, 150, 150});
  return TwoImageMenuItem::create(normal, pressed, std::move(onTap));
}

}  // namespace

int main(int argc, char** argv) {
  return examples::run(argc, argv, [] {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(40, 40, 48, 255)));
    Sprite* lamp = Sprite::createWithTexture(examples::square(120, {255, 255, 255, 255}, "ex/lamp"));
    lamp->setPosition(400, 320);
    scene->addChild(lamp);

    // The menu swallows the touches that land on one of its items; its
    // children are positioned in the menu's own space.
    MenuItem* red = button({220, 70, 60, 255}, "ex/red", [lamp](Ref*) { lamp->setColor({255, 80, 60}); });
    MenuItem* blue = button({60, 110, 230, 255}, "ex/blue", [lamp](Ref*) { lamp->setColor({70, 120, 255}); });
    MenuItem* off = button({120, 120, 120, 255}, "ex/off", [](Ref*) { log("never: the item is disabled"); });
    off->setEnabled(false);
    red->setPosition(260, 120);
    blue->setPosition(400, 120);
    off->setPosition(540, 120);
    scene->addChild(Menu::createWithItems({red, blue, off}));
    return scene;
  });
}
