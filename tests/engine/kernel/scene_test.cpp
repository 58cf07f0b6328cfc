#include <gtest/gtest.h>

#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "engine/scene/sprite.h"
#include "kernel_fixture.h"

using namespace engine;
using kernel_test::KernelTest;
using kernel_test::Probe;

namespace {

struct Tracker : Node {
  // Belongs to the test and must outlive the node's time on stage, since leaving the stage writes
  // to it too.
  std::vector<std::string>* events;
  std::string id;
  Tracker(std::vector<std::string>* e, std::string i) : events(e), id(std::move(i)) {}
  void onEnter() override {
    // Written before the base call, which passes the event on to the children, so a parent is
    // recorded ahead of its child.
    events->push_back("enter " + id);
    Node::onEnter();
  }
  void onExit() override {
    events->push_back("exit " + id);
    Node::onExit();
  }
  void update(float dt) override { events->push_back("update " + id); }
};

// Passes its arguments to the constructor. The pool holds the result, so a parent or a RefPtr must
// take it before a frame passes.
template <class T, class... A>
T* make(A&&... a) {
  return makeAutoreleased<T>(std::forward<A>(a)...);
}

}  // namespace

using SceneGraphTest = KernelTest;

TEST_F(SceneGraphTest, EnterAndExitReachTheWholeSubtree) {
  std::vector<std::string> ev;
  auto* a = make<Tracker>(&ev, "a");
  auto* b = make<Tracker>(&ev, "b");
  a->addChild(b);
  EXPECT_TRUE(ev.empty());  // not on stage yet
  scene->addChild(a);
  EXPECT_EQ(ev, (std::vector<std::string>{"enter a", "enter b"}));
  EXPECT_TRUE(b->isRunning());
  ev.clear();
  a->removeFromParent();
  EXPECT_EQ(ev, (std::vector<std::string>{"exit a", "exit b"}));
  // No frame has run since b was made, so the pool still holds it and it can be read after the
  // removal.
  EXPECT_FALSE(b->isRunning());
}

TEST_F(SceneGraphTest, ActionsAndTimersWaitUntilTheNodeIsOnStage) {
  std::vector<std::string> ev;
  // The node spends three frames without a parent, and the pool alone would let it go.
  RefPtr<Tracker> t = make<Tracker>(&ev, "t");
  t->startFrameUpdate();
  t->runAction(MoveBy::create(1.0f, Vec2(64, 0)));
  step(3, 1.0f / 64);
  EXPECT_TRUE(ev.empty());
  EXPECT_EQ(t->getPositionX(), 0);
  scene->addChild(t);
  // Drops the line from entering, so that only updates are compared.
  ev.clear();
  step(2, 1.0f / 64);
  EXPECT_EQ(ev, (std::vector<std::string>{"update t", "update t"}));
  // Two frames on stage at 1 px each. The three frames before are not made up for, or this would
  // be 5.
  EXPECT_FLOAT_EQ(t->getPositionX(), 2);
  // Taken off while ev still exists: leaving the stage writes to it, and the fixture tears the
  // scene down only after this function has returned.
  t->removeFromParent();
}

TEST_F(SceneGraphTest, DrawOrderFollowsZThenArrival) {
  auto* parent = Node::create();
  scene->addChild(parent);
  struct Case {
    const char* name;
    int z;
  } cases[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 2}, {"e", -1}};
  for (const auto& c : cases) {
    auto* s = Sprite::createWithTexture(Texture::createPlaceholder(4, 4));
    s->setName(c.name);
    parent->addChild(s, c.z);
  }
  // Visits the tree without a frame and strings the names together in the order of the draw
  // commands.
  auto order = [&] {
    DrawList l;
    scene->visit(l, AffineTransform::identity());
    std::string o;
    for (const auto& cmd : l.commands()) o += cmd.node->getName();
    return o;
  };
  // Layer by layer: b and e at -1, a and c at 0, d at 2.
  EXPECT_EQ(order(), "beacd");
  // A new z also counts as a new arrival.
  parent->setChildZ(parent->getChildren()[2].get(), 2);  // "a"
  // The index 2 used above counts in drawing order, b, e, a, c, d, not in the order of adding.
  EXPECT_EQ(order(), "becda");
}

TEST_F(SceneGraphTest, DuplicateTagsFindTheFirstInDrawingOrder) {
  auto* first = Node::create();
  auto* second = Node::create();
  // Added first but with the higher z, so a search by arrival would find the wrong one.
  scene->addChild(second, 1, 44444);
  scene->addChild(first, 0, 44444);
  EXPECT_EQ(scene->childWithTag(44444), first);
  scene->removeChildWithTag(44444);
  // One call removes one match; the other node with the tag stays.
  EXPECT_EQ(scene->childWithTag(44444), second);
  scene->removeChildWithTag(44444);
  EXPECT_EQ(scene->childWithTag(44444), nullptr);
  scene->removeChildWithTag(44444);  // absent: nothing happens
}

TEST_F(SceneGraphTest, BoundingBoxHonoursAnchorScaleAndRotation) {
  struct Case {
    Vec2 anchor;
    float scale;
    float rotation;
    // The anchor point sits at (100, 100). With the anchor in the middle a 20 x 40 node starts at
    // (100 - 10, 100 - 20) = (90, 80); at twice the size the offsets double to (80, 60). A quarter
    // turn swaps width and height.
    Rect box;
  } cases[] = {
      {{0.5f, 0.5f}, 1, 0, {90, 80, 20, 40}}, {{0, 0}, 1, 0, {100, 100, 20, 40}},
      {{0.5f, 0.5f}, 2, 0, {80, 60, 40, 80}}, {{0.5f, 0.5f}, 1, 90, {80, 90, 40, 20}},
      {{0, 0}, 1, 90, {100, 80, 40, 20}},  // turned clockwise about the corner
  };
  for (const auto& c : cases) {
    auto* n = Node::create();
    n->setContentSize(Size(20, 40));
    n->setPosition(100, 100);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scale);
    n->setRotation(c.rotation);
    const Rect b = n->boundingBox();
    EXPECT_NEAR(b.minX(), c.box.minX(), 1e-3) << c.rotation;
    EXPECT_NEAR(b.minY(), c.box.minY(), 1e-3) << c.rotation;
    EXPECT_NEAR(b.size.width, c.box.size.width, 1e-3);
    EXPECT_NEAR(b.size.height, c.box.size.height, 1e-3);
  }
}

TEST_F(SceneGraphTest, LayersIgnoreTheAnchorAndConvertPoints) {
  auto* layer = Layer::create();
  // Places the layer's corner, not its anchor: the child at (10, 10) lands on (110, 60). Counting
  // a middle anchor would shift it by (-400, -240).
  layer->setPosition(100, 50);
  scene->addChild(layer);
  EXPECT_EQ(layer->getContentSize(), Size(800, 480));
  auto* child = Node::create();
  child->setPosition(10, 10);
  layer->addChild(child);
  EXPECT_EQ(child->toWorld(Vec2()), Vec2(110, 60));
  EXPECT_EQ(child->toLocal(Vec2(110, 60)), Vec2());
}

TEST_F(SceneGraphTest, LayerScalesAndRotatesAboutItsAnchorWithItsCornerAtThePosition) {
  // A 800 x 480 layer at (100, 50), anchor (0.5, 0.5): its centre is (500, 290).
  struct Case {
    const char* what;
    float scale, rotation;
    // The middle less the scaled half size: at half scale (500 - 200, 290 - 120) = (300, 170). At
    // scale 0 all points fall on the middle, and a half turn puts the corner on the opposite side.
    Vec2 corner;  // where the layer's (0, 0) lands
  } cases[] = {
      {"plain", 1, 0, Vec2(100, 50)},
      {"half size: shrinks towards the centre", 0.5f, 0, Vec2(300, 170)},
      {"pop-in start", 0, 0, Vec2(500, 290)},
      {"half turn about the centre", 1, 180, Vec2(900, 530)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* layer = Layer::create();
    layer->setPosition(100, 50);
    layer->setScale(c.scale);
    layer->setRotation(c.rotation);
    scene->addChild(layer);
    const Vec2 corner = layer->toWorld(Vec2());
    EXPECT_NEAR(corner.x, c.corner.x, 1e-3);
    EXPECT_NEAR(corner.y, c.corner.y, 1e-3);
    // The middle is the pivot and must not move in any of the cases. Only the forward transform is
    // used, so scale 0 needs no inverse.
    const Vec2 centre = layer->toWorld(Vec2(400, 240));
    EXPECT_NEAR(centre.x, 500, 1e-3);
    EXPECT_NEAR(centre.y, 290, 1e-3);
    layer->removeFromParent();
  }
}

TEST_F(SceneGraphTest, ExplicitPauseSurvivesEnteringTheStage) {
  struct Counter : Node {
    int updates = 0, moves = 0;
    void update(float) override { ++updates; }
  };
  auto* n = makeAutoreleased<Counter>();
  n->startFrameUpdate();
  n->runAction(RepeatForever::create(MoveBy::create(1, Vec2(64, 0))));
  // Paused before it first enters: entering ends only the off-stage pause.
  n->pauseNode();
  scene->addChild(n);
  step(2, 1.0f / 64);
  EXPECT_EQ(n->updates, 0);
  EXPECT_EQ(n->getPositionX(), 0);
  EXPECT_TRUE(n->isNodePaused());

  // Removed and re-added while paused: still paused.
  RefPtr<Counter> keep(n);
  // false keeps the actions and the frame update, so what holds them back afterwards is the pause
  // and not a cleanup.
  n->removeFromParent(false);
  scene->addChild(n);
  step(2, 1.0f / 64);
  EXPECT_EQ(n->updates, 0);

  // A resume off the stage ends the explicit pause but not the stage's.
  n->removeFromParent(false);
  n->resumeNode();
  step(2, 1.0f / 64);
  EXPECT_EQ(n->updates, 0);
  scene->addChild(n);
  step(2, 1.0f / 64);
  // Only these two frames found the node both on stage and resumed, which gives 2 updates and 2
  // px.
  EXPECT_EQ(n->updates, 2);
  EXPECT_NEAR(n->getPositionX(), 2, 1e-4);

  // And a plain exit and entry never leaves a pause behind.
  n->removeFromParent(false);
  scene->addChild(n);
  step(1, 1.0f / 64);
  EXPECT_EQ(n->updates, 3);
}

TEST_F(SceneGraphTest, CleanupStopsDescendantsButDetachWithoutCleanupKeepsThem) {
  auto* a = Node::create();
  auto* b = Node::create();
  a->addChild(b);
  scene->addChild(a);
  b->runAction(RepeatForever::create(RotateBy::create(1, 90)));
  // Holds a, and through it b, while they are off the scene.
  RefPtr<Node> keepA(a);
  scene->removeChild(a, false);
  EXPECT_EQ(b->numberOfRunningActions(), 1u);
  scene->addChild(a);
  step(1, 0.5f);
  // The action goes on with no new runAction: half a second at 90 degrees per second is 45.
  EXPECT_FLOAT_EQ(b->getRotation(), 45);
  scene->removeChild(a, true);
  // The cleanup was asked for a but has to reach b below it.
  EXPECT_EQ(b->numberOfRunningActions(), 0u);
}

TEST_F(SceneGraphTest, RemovedNodeDiesAtOnceWhenNobodyHoldsIt) {
  Probe::alive = 0;
  auto* p = make<Probe>();
  scene->addChild(p);
  director().stepFrame(0);  // the pool lets go; the scene holds it
  EXPECT_EQ(Probe::alive, 1);
  p->removeFromParent();
  // Destroyed by the removal itself, with no frame in between.
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(SceneGraphTest, EmptySpriteTakesTheFrameSizeAndRectBeyondTextureIsClipped) {
  RefPtr<Texture> tex = Texture::createPlaceholder(100, 20, "bar.png");
  auto* s = Sprite::create();
  EXPECT_EQ(s->getContentSize(), Size());
  s->setDisplayFrame(SpriteFrame::create(tex, Rect(0, 0, 50, 20)));
  EXPECT_EQ(s->getContentSize(), Size(50, 20));

  // A rect running 40 px past the right edge draws only its first 60 px.
  auto* bar = Sprite::createWithTexture(tex);
  // With the anchor at the corner the quad starts at (0, 0), which keeps the expected bounds
  // simple.
  bar->setAnchorPoint(Vec2());
  bar->setTextureRect(Rect(40, 0, 100, 20));
  // Clipping affects what is drawn; the content size stays as asked for.
  EXPECT_EQ(bar->getContentSize(), Size(100, 20));
  scene->addChild(bar);
  DrawList l;
  scene->visit(l, AffineTransform::identity());
  ASSERT_EQ(l.size(), 1u);
  const DrawCommand& q = l.commands()[0];
  EXPECT_EQ(q.bounds(), Rect(0, 0, 60, 20));
  // Texture coordinates are in pixels and count down from the top: corner 0 is the lower left at
  // (40, 20), corner 3 the upper right at (100, 0), where the texture ends.
  EXPECT_EQ(q.uv[0], Vec2(40, 20));
  EXPECT_EQ(q.uv[3], Vec2(100, 0));
  // Entirely outside: nothing drawn.
  bar->setTextureRect(Rect(100, 0, 10, 20));
  DrawList l2;
  scene->visit(l2, AffineTransform::identity());
  EXPECT_EQ(l2.size(), 0u);
}

TEST_F(SceneGraphTest, InvisibleSubtreeIsNotDrawnButKeepsRunning) {
  auto* parent = Node::create();
  auto* s = Sprite::createWithTexture(Texture::createPlaceholder(8, 8));
  parent->addChild(s);
  scene->addChild(parent);
  parent->setVisible(false);
  s->runAction(MoveBy::create(1, Vec2(10, 0)));
  step(1, 0.5f);
  EXPECT_FLOAT_EQ(s->getPositionX(), 5);
  EXPECT_EQ(director().lastDrawList().size(), 0u);
  // The sprite's own flag was not changed; the hidden parent decides.
  EXPECT_FALSE(s->isVisibleInTree());
}

// Removals leave the remaining children in drawing order, whatever mix of
// removals, additions and z changes comes between two looks at the list.
TEST_F(SceneGraphTest, RemovalsKeepTheOrderOfTheOthers) {
  RefPtr<Node> parent = Node::create();
  std::vector<Node*> kids;
  for (int i = 0; i < 100; ++i) {
    Node* n = Node::create();
    n->setTag(i);
    // Spreads the children over z 0, 1 and 2 in turn, so each removal falls somewhere inside a
    // sorted group.
    parent->addChild(n, i % 3);
    kids.push_back(n);
  }
  for (int i = 0; i < 100; i += 2) kids[static_cast<std::size_t>(i)]->removeFromParent();
  EXPECT_EQ(parent->getChildrenCount(), 50u);
  EXPECT_EQ(parent->childWithTag(4), nullptr);
  ASSERT_EQ(parent->childWithTag(5), kids[5]);
  // Moves this child from z 2 to the very end, past the others.
  parent->setChildZ(kids[5], 9);
  parent->removeChild(kids[7]);
  parent->removeChild(kids[7]);  // gone already: nothing happens
  Node* late = Node::create();
  parent->addChild(late, 0);
  kids[9]->removeFromParent();
  std::vector<int> tags;
  for (const auto& c : parent->getChildren()) tags.push_back(c->getTag());
  std::vector<int> expected;
  for (int z = 0; z < 3; ++z)
    for (int i = 1; i < 100; i += 2)
      if (i % 3 == z && i != 5 && i != 7 && i != 9) expected.push_back(i);
  // Odd multiples of 3 below 100 are 17 numbers, and 9 is gone, so 16 children precede the late
  // one at z 0. It has no tag and closes that group.
  expected.insert(expected.begin() + 16, Node::kInvalidTag);
  expected.push_back(5);
  EXPECT_EQ(tags, expected);
  // 50 less the seventh, plus the late one, less the ninth makes 49; the fifth only changed its z.
  EXPECT_EQ(parent->getChildrenCount(), 49u);
  EXPECT_EQ(kids[7]->getParent(), nullptr);
  EXPECT_EQ(late->getParent(), parent.get());
}

// A child whose exit removes the next sibling: both are gone at once, and
// the rest still draw.
TEST_F(SceneGraphTest, AnExitRemovingASiblingTakesEffectAtOnce) {
  struct TakesSibling : Node {
    Node* sibling = nullptr;
    void onExit() override {
      Node::onExit();
      // Runs while the parent is still busy removing this node, so the parent's list of children
      // shrinks by a second entry during the first removal.
      if (sibling) sibling->removeFromParent();
    }
  };
  // Held so that the node survives the frame below and can be added again.
  RefPtr<TakesSibling> a = make<TakesSibling>();
  Node* b = Node::create();
  Node* c = Node::create();
  a->sibling = b;
  scene->addChild(a.get());
  scene->addChild(b);
  scene->addChild(c);
  const std::size_t before = scene->getChildrenCount();
  a->removeFromParent();
  EXPECT_EQ(scene->getChildrenCount(), before - 2);
  EXPECT_EQ(b->getParent(), nullptr);
  EXPECT_FALSE(b->isRunning());
  // The third child must keep its place at the end, whichever way the two removals closed the
  // gaps.
  EXPECT_EQ(scene->getChildren().back().get(), c);
  step(1, 1.0f / 60);
  // After the frame nothing holds the sibling any more. The node will exit again with the scene
  // and would then use a pointer to a destroyed object.
  a->sibling = nullptr;
  scene->addChild(a.get());
  EXPECT_EQ(scene->getChildren().back().get(), a.get());
}

// The director's list refers to the quads sprites keep rather than copying
// them; what a list shows must still outlive the sprites: a sprite that goes
// leaves its quad behind in the director's list, and a backend's copy of a
// frame holds everything itself.
TEST_F(SceneGraphTest, DrawnFramesOutliveTheSpritesTheyShow) {
  RecordingBackend recording;
  director().setBackend(&recording);
  RefPtr<Texture> tex = Texture::createPlaceholder(8, 8, "dot.png");
  RefPtr<Sprite> s = Sprite::createWithTexture(tex.get());
  s->setPosition(40, 30);
  scene->addChild(s.get());
  step(2, 0);  // the second frame draws the quad kept from the first
  s->removeFromParent();
  s = nullptr;
  AutoreleasePool::current().drain();
  for (const DrawList* list : {&director().lastDrawList(), &recording.lastFrame()}) {
    ASSERT_EQ(list->size(), 1u);
    const DrawCommand& q = list->commands()[0];
    EXPECT_EQ(q.texture.get(), tex.get());
    EXPECT_EQ(q.bounds(), Rect(36, 26, 8, 8));
    EXPECT_EQ(q.keep, nullptr) << "nothing left to keep it";
  }
  director().setBackend(nullptr);
}
