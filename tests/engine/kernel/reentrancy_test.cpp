// Game code deletes, removes and replaces the very objects whose callback
// is running. These tests pin down that the engine survives it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "kernel_fixture.h"

using namespace engine;
using kernel_test::KernelTest;
using kernel_test::Probe;

using ReentrancyTest = KernelTest;

namespace {
// Both methods receive the node that runs the action. In the tests below this is the very object
// whose method is executing, so the removal can take away its owner in the middle of the call.
struct SelfRemover : Probe {
  void gone(Node* n) { n->removeFromParent(); }
  void removeParent(Node* n) { n->getParent()->removeFromParent(); }
};
}  // namespace

TEST_F(ReentrancyTest, NodeRemovedAndDestroyedInsideItsOwnCallback) {
  Probe::alive = 0;
  auto* n = makeAutoreleased<SelfRemover>();
  scene->addChild(n);
  // After this frame the pool no longer holds the node, so its removal from the scene is a real
  // loss of ownership and not hidden by a pending release.
  director().stepFrame(0);
  // The move after the callback is still to come when the node goes. The sequence must end there
  // instead of starting it on a removed node.
  n->runAction(Sequence::create(
      {DelayTime::create(0.1f), CallFuncN::create(n, &SelfRemover::gone), MoveBy::create(1, Vec2(10, 0))}));
  // The callback is due in frame 7 (7/64 is about 0.109 s). The three frames after it would show a
  // leftover entry for the node.
  step(10, 1.0f / 64);
  EXPECT_EQ(Probe::alive, 0);
  EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ReentrancyTest, ChildCallbackRemovesItsParentAndSiblings) {
  Probe::alive = 0;
  auto* parent = makeAutoreleased<Probe>();
  auto* a = makeAutoreleased<SelfRemover>();
  auto* b = makeAutoreleased<Probe>();
  parent->addChild(a);
  parent->addChild(b);
  scene->addChild(parent);
  // Gives the sibling an action that never ends by itself, so the manager holds an entry for a
  // second node that goes away during the callback.
  b->runAction(RepeatForever::create(RotateBy::create(1, 10)));
  // With a delay of 0 the removal happens in the first frame; the other two run without the
  // subtree.
  a->runAction(Sequence::create({DelayTime::create(0), CallFuncN::create(a, &SelfRemover::removeParent)}));
  step(3, 1.0f / 64);
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(ReentrancyTest, StopAllActionsFromInsideACallback) {
  auto* n = Node::create();
  scene->addChild(n);
  n->runAction(MoveBy::create(1, Vec2(100, 0)));
  n->runAction(Sequence::create({DelayTime::create(0.25f), CallFuncN::create([](Node* t) { t->stopAllActions(); }),
                                 MoveBy::create(1, Vec2(0, 100))}));
  step(64, 1.0f / 64);
  // The move was added first, so in frame 16 it steps before the callback stops it: 100 * 16/64 =
  // 25.
  EXPECT_NEAR(n->getPositionX(), 25, 1e-3);  // the move stopped with the rest
  // The sequence was stopped from within itself, so its own second move must not start.
  EXPECT_EQ(n->getPositionY(), 0);
}

TEST_F(ReentrancyTest, TimerCallbackDestroysItsOwnTarget) {
  struct Doomed : Probe {
    void tick(float) { removeFromParent(); }
  };
  Probe::alive = 0;
  auto* d = makeAutoreleased<Doomed>();
  // Two nodes with timers due in the same tick: the first removal changes the scheduler's entries
  // while the second is still to be called.
  auto* other = makeAutoreleased<Doomed>();
  scene->addChild(d);
  scene->addChild(other);
  director().stepFrame(0);
  d->addTimer(&Doomed::tick, 0);
  other->addTimer(&Doomed::tick, 0);
  // The second frame would call a destroyed target if a timer were left behind.
  step(2, 0.1f);
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(ReentrancyTest, SceneReplacedFromAnActionCallback) {
  Probe::alive = 0;
  auto* p = makeAutoreleased<Probe>();
  scene->addChild(p);
  Scene* next = Scene::create();
  // The lambda holds the next scene by plain pointer. This works because the callback fires in the
  // first frame, before the pool lets go of the scene.
  p->runAction(
      Sequence::create({DelayTime::create(0), CallFunc::create([next] { Director::instance().replaceScene(next); })}));
  scene = nullptr;  // the director holds the only reference now
  step(2, 0.1f);
  EXPECT_EQ(director().runningScene(), next);
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(ReentrancyTest, TouchHandlerTurnsItselfOffAndAnotherOnDuringDispatch) {
  struct Pad : Layer {
    std::vector<std::string>* log;
    std::string id;
    Layer* toEnable = nullptr;
    int priority = 0;
    void registerWithTouchDispatcher() override {
      Director::instance().touchDispatcher().addTargetedHandler(this, this, priority, true);
    }
    bool onTouchBegan(Touch*) override {
      log->push_back(id + " began");
      return true;
    }
    void onTouchEnded(Touch*) override {
      log->push_back(id + " ended");
      // The handler takes itself out while the dispatcher is still delivering to it, and then may
      // add another one to the same dispatcher.
      setTouchEnabled(false);
      if (toEnable) toEnable->setTouchEnabled(true);
    }
  };
  std::vector<std::string> log;
  auto* a = createWithInit(new Pad());
  auto* b = createWithInit(new Pad());
  a->log = b->log = &log;
  a->id = "a";
  b->id = "b";
  a->toEnable = b;
  scene->addChild(a);
  scene->addChild(b);
  // Only a listens at first; b is switched on by a's ended callback.
  a->setTouchEnabled(true);
  TouchDispatcher& td = director().touchDispatcher();
  td.touchBegan(0, Vec2(10, 10));
  // b joins during this delivery but must not receive the touch that a claimed, so no line from b
  // may appear before the second touch begins.
  td.touchEnded(0, Vec2(10, 10));
  td.touchBegan(0, Vec2(10, 10));
  td.touchEnded(0, Vec2(10, 10));
  EXPECT_EQ(log, (std::vector<std::string>{"a began", "a ended", "b began", "b ended"}));
  // b has switched itself off as well and has no other pad to enable.
  EXPECT_EQ(td.handlerCount(), 0u);
}

TEST_F(ReentrancyTest, SequenceRestartedFromItsOwnCallbackStartsAfreshNextStep) {
  // The callback stops everything and runs the same sequence object again
  // (with and without stopping it first). Each restart moves on from where
  // the node is, one run per half second, and one slot holds the action.
  for (bool stopFirst : {true, false}) {
    SCOPED_TRACE(stopFirst ? "stop, then run" : "run while running");
    auto* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    std::size_t mostActions = 0;
    // Declared before it is assigned, since the callback refers to it. The reference held here
    // also keeps the sequence alive when stopAllActions drops it in the middle of its own step.
    RefPtr<Action> seq;
    seq = Sequence::create({MoveBy::create(0.5f, Vec2(10, 0)), CallFuncN::create([&](Node* t) {
                              if (++calls > 100) return;  // fail rather than hang
                              if (stopFirst) t->stopAllActions();
                              t->runAction(seq.get());
                              mostActions = std::max(mostActions, t->numberOfRunningActions());
                            })});
    n->runAction(seq.get());
    step(8, 0.25f);
    // 8 steps of 0.25 s are 2 s, which makes four runs of half a second and 4 * 10 = 40 units. A
    // restart that ran within the same step would call back more often.
    EXPECT_EQ(calls, 4);
    EXPECT_NEAR(n->getPositionX(), 40, 1e-4);
    EXPECT_EQ(mostActions, 1u);
    // The fourth callback has started a fifth run, which is still going.
    EXPECT_EQ(n->numberOfRunningActions(), 1u);
    EXPECT_EQ(director().actionManager().targetCount(), 1u);
    EXPECT_EQ(director().actionManager().slotCount(), 1u);
    // The callback refers to variables of this loop round, so the action is stopped and released
    // before they go out of scope.
    n->stopAllActions();
    seq = nullptr;
    n->removeFromParent();
  }
}

TEST_F(ReentrancyTest, CallbackRemovesOtherAnimatedNodesWhileTheManagerRuns) {
  // Ten moving nodes; the fourth one's callback removes every even node
  // (itself included) halfway. The rest move on, in order, and the removed
  // ones can be animated again afterwards.
  std::vector<Node*> nodes;
  for (int i = 0; i < 10; ++i) {
    Node* n = Node::create();
    scene->addChild(n);
    n->runAction(MoveBy::create(1, Vec2(64, 0)));
    nodes.push_back(n);
  }
  // Holds the removed nodes, as the scene was their owner and they are examined and used again
  // below.
  std::vector<RefPtr<Node>> removed;
  nodes[4]->runAction(Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] {
                                          for (int i = 0; i < 10; i += 2) {
                                            // The reference is taken before the removal; the other
                                            // way round the node could already be gone.
                                            removed.emplace_back(nodes[static_cast<std::size_t>(i)]);
                                            nodes[static_cast<std::size_t>(i)]->removeFromParent();
                                          }
                                        })}));
  step(64, 1.0f / 64);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    if (i % 2) {
      EXPECT_FLOAT_EQ(nodes[static_cast<std::size_t>(i)]->getPositionX(), 64);
    } else {
      // Frame 32 brings a node to 32 px. One whose turn would have come after the callback misses
      // that frame and stands at 31, hence a tolerance of one step of 1 px.
      EXPECT_NEAR(nodes[static_cast<std::size_t>(i)]->getPositionX(), 32, 1.01f);
      EXPECT_EQ(nodes[static_cast<std::size_t>(i)]->numberOfRunningActions(), 0u);
    }
  }
  // Neither the removed nodes nor those that finished their move may leave an entry.
  EXPECT_EQ(director().actionManager().targetCount(), 0u);
  scene->addChild(removed[0]);
  removed[0]->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
  step(32, 1.0f / 64);
  // The second move starts from where the first was cut off: 32 + 10 = 42, with the same
  // tolerance.
  EXPECT_NEAR(removed[0]->getPositionX(), 42, 1.01f);
}
