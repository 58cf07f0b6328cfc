// A sprite with actions: a square that slides, spins and fades for ever,
// and a second one that runs a sequence once and then calls back.
//   ./build/examples/example_sprite_actions [--headless --frames 120 --screenshot shot.png]
#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "examples/example_host.h"

using namespace engine;

int main(int argc, char** argv) {
  return examples::run(argc, argv, [] {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Rgba(30, 40, 60, 255)));

    // Actions are autoreleased; running one hands it to the node's action
    // manager, which keeps it as long as it runs.
    Sprite* slider = Sprite::createWithTexture(examples::square(64, {240, 180, 60, 255}, "ex/slider"));
    slider->setPosition(200, 240);
    slider->runAction(RepeatForever::create(Sequence::create({
        Spawn::create({MoveBy::create(1.0f, Vec2(400, 0)), RotateBy::create(1.0f, 180)}),
        Spawn::create({MoveBy::create(1.0f, Vec2(-400, 0)), FadeTo::create(1.0f, 90)}),
        FadeTo::create(0.3f, 255),
    })));
    scene->addChild(slider);

    Sprite* once = Sprite::createWithTexture(examples::square(40, {90, 200, 140, 255}, "ex/once"));
    once->setPosition(400, 100);
    once->runAction(Sequence::create({
        ScaleTo::create(0.5f, 2.0f),
        DelayTime::create(0.5f),
        CallFunc::create([] { log("example: the sequence has ended"); }),
    }));
    scene->addChild(once);
    return scene;
  });
}
