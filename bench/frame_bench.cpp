// One frame of a busy scene: 2,000 sprites, each running a repeat-forever
// sequence of moves, rotations and fades; scheduler, actions and the visit
// into the draw list. And the removal of many animated nodes at once.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"

using namespace engine;

static void BM_FrameOf2000AnimatedSprites(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Director::reset();
  Director& d = Director::instance();
  Scene* scene = Scene::create();
  d.runWithScene(scene);
  d.stepFrame(0);
  RefPtr<Texture> tex = Texture::createPlaceholder(64, 64, "bench.png");
  for (int i = 0; i < count; ++i) {
    Sprite* s = Sprite::createWithTexture(tex, Rect(0, 0, 32, 32));
    s->setPosition(static_cast<float>(i % 800), static_cast<float>((i * 7) % 480));
    s->runAction(RepeatForever::create(Sequence::create({
        MoveBy::create(0.5f, Vec2(10, 0)),
        RotateBy::create(0.3f, 45),
        FadeTo::create(0.4f, 128),
        MoveBy::create(0.5f, Vec2(-10, 0)),
        FadeTo::create(0.4f, 255),
    })));
    scene->addChild(s, i % 5);
  }
  d.stepFrame(0);
  for (auto _ : state) {
    d.stepFrame(1.0f / 60);
    benchmark::DoNotOptimize(d.lastDrawList().size());
  }
  state.counters["nodes"] = count;
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  Director::reset();
}
BENCHMARK(BM_FrameOf2000AnimatedSprites)->Arg(2000)->Unit(benchmark::kMicrosecond);

// 4,000 animated nodes removed one by one (with cleanup), as a battle does
// when it ends; the time is for all of them.
static void BM_Remove4000AnimatedNodes(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Director::reset();
  Director& d = Director::instance();
  Scene* scene = Scene::create();
  d.runWithScene(scene);
  d.stepFrame(0);
  std::vector<Node*> nodes;
  for (auto _ : state) {
    state.PauseTiming();
    nodes.clear();
    for (int i = 0; i < count; ++i) {
      Node* n = Node::create();
      n->runAction(RepeatForever::create(
          Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), MoveBy::create(0.5f, Vec2(-10, 0))})));
      scene->addChild(n);
      nodes.push_back(n);
    }
    d.stepFrame(1.0f / 60);
    state.ResumeTiming();
    for (Node* n : nodes) n->removeFromParent();
    benchmark::DoNotOptimize(d.actionManager().targetCount());
  }
  Director::reset();
}
BENCHMARK(BM_Remove4000AnimatedNodes)->Arg(4000)->Unit(benchmark::kMillisecond);
