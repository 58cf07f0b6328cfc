// Touch and key dispatch: order, claiming, swallowing, changes made during a
// dispatch, several fingers, cancels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/input/keys.h"
#include "engine/input/touch.h"
#include "engine/scene/layer.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// A handler that records what it gets and claims as configured.
class Probe : public Ref, public TouchDelegate {
 public:
  Probe(std::string name, Log* log, bool claims = true) : claims_(claims), name_(std::move(name)), log_(log) {}
  bool onTouchBegan(Touch* t) override {
    note("began", t);
    if (onBegan) onBegan(t);
    // Read after the hook has run, so onBegan can still change the answer for this very touch. The
    // tests with a second finger and with a repeated began rely on that.
    return claims_;
  }
  void onTouchMoved(Touch* t) override {
    note("moved", t);
    if (onMoved) onMoved(t);
  }
  void onTouchEnded(Touch* t) override {
    note("ended", t);
    if (onEnded) onEnded(t);
  }
  void onTouchCancelled(Touch* t) override { note("cancelled", t); }

  std::function<void(Touch*)> onBegan, onMoved, onEnded;
  bool claims_;

 private:
  void note(const char* what, Touch* t) {
    // Finger 0 gets no suffix: "a:began" is finger 0 and "a:began:1" is finger 1.
    log_->push_back(name_ + ":" + what + (t->getId() ? ":" + std::to_string(t->getId()) : ""));
  }
  std::string name_;
  Log* log_;
};

class TouchDispatchTest : public ::testing::Test {
 protected:
  testing::HeadlessFixture fx;
  TouchDispatcher& td = Director::instance().touchDispatcher();
  Log log;
  std::vector<RefPtr<Probe>> probes;

  Probe* add(const std::string& name, int priority, bool swallows, bool claims = true) {
    auto* p = new Probe(name, &log, claims);
    // The vector takes over the reference from new, so a probe stays alive after its handler is
    // removed and the tests can go on using the returned pointer.
    probes.push_back(RefPtr<Probe>::adopt(p));
    td.addTargetedHandler(p, p, priority, swallows);
    return p;
  }
  void down(int id = 0) { td.touchBegan(id, Vec2(10, 10)); }
  void move(int id = 0) { td.touchMoved(id, Vec2(12, 10)); }
  void up(int id = 0) { td.touchEnded(id, Vec2(12, 10)); }
};

struct Reg {
  const char* name;
  int priority;
  bool swallows;
  bool claims;
};
struct OrderCase {
  const char* what;
  std::vector<Reg> regs;  // in registration order
  Log expected;           // after one began, moved and ended
};

TEST_F(TouchDispatchTest, PriorityAndSwallowTable) {
  // Began is offered in order until a handler both claims and swallows; moved and ended then go to
  // the claimers alone. When nobody claims, c at -3 is asked first, then b before a because at
  // equal priority the newer one leads, and the log stops there.
  const std::vector<OrderCase> cases = {
      {"lower priority is asked first and swallows",
       {{"a", 0, true, true}, {"b", -1, true, true}},
       {"b:began", "b:moved", "b:ended"}},
      {"a refusal passes the touch on",
       {{"a", 0, true, false}, {"b", 1, true, true}},
       {"a:began", "b:began", "b:moved", "b:ended"}},
      {"equal priority: the newest registration first",
       {{"a", 0, true, true}, {"b", 0, true, true}},
       {"b:began", "b:moved", "b:ended"}},
      {"a claim without swallowing lets later handlers be asked",
       {{"a", 0, false, true}, {"b", 1, true, true}},
       {"a:began", "b:began", "a:moved", "b:moved", "a:ended", "b:ended"}},
      {"nobody claims",
       {{"a", 5, true, false}, {"b", 5, true, false}, {"c", -3, true, false}},
       {"c:began", "b:began", "a:began"}},
      {"the game's table: -129 before -128 before 0 before 1",
       {{"p1", 1, true, true}, {"p0", 0, true, true}, {"menu", -128, true, false}, {"scroll", -129, true, false}},
       {"scroll:began", "menu:began", "p0:began", "p0:moved", "p0:ended"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The handlers go before the probes they refer to, and both before the log, so that no row
    // sees a handler or an entry from the row before.
    td.removeAllHandlers();
    probes.clear();
    log.clear();
    for (const auto& r : c.regs) add(r.name, r.priority, r.swallows, r.claims);
    down();
    move();
    up();
    EXPECT_EQ(log, c.expected);
    // Also holds for the row in which nobody claimed: an unclaimed touch must not stay on record
    // after its end.
    EXPECT_EQ(td.activeTouchCount(), 0u);
  }
}

TEST_F(TouchDispatchTest, ReRegisteringReplacesPriority) {
  Probe* a = add("a", 0, true);
  add("b", 5, true);
  // A second registration moves the existing handler and does not add another, so the count stays
  // 2. At 10 it now comes after b at 5, which swallows the touch, so a is not asked.
  td.addTargetedHandler(a, a, 10, true);
  EXPECT_EQ(td.handlerCount(), 2u);
  EXPECT_EQ(td.priorityOf(a), 10);
  down();
  up();
  EXPECT_EQ(log, (Log{"b:began", "b:ended"}));
}

TEST_F(TouchDispatchTest, HandlerRemovingItselfInBeganGetsNothingMore) {
  Probe* a = add("a", 0, true);
  add("b", 1, true);
  // The probe still returns true after this, and that answer counts: b is not offered the touch
  // although the handler that claimed it is gone.
  a->onBegan = [&](Touch*) { td.removeHandler(a); };
  down();
  move();
  up();
  // a claimed and swallowed, then left: the touch is nobody's.
  EXPECT_EQ(log, (Log{"a:began"}));
  EXPECT_FALSE(td.hasHandler(a));
}

TEST_F(TouchDispatchTest, HandlerRemovingALaterOneDuringBegan) {
  Probe* a = add("a", 0, true, false);
  Probe* b = add("b", 1, true);
  add("c", 2, true);
  // a refuses, so the same round of asking goes on. b has left before its turn and must be
  // skipped, and c behind it must still be reached.
  a->onBegan = [&](Touch*) { td.removeHandler(b); };
  down();
  up();
  EXPECT_EQ(log, (Log{"a:began", "c:began", "c:ended"}));
}

TEST_F(TouchDispatchTest, RemovedClaimerGetsNoMoreEvents) {
  Probe* a = add("a", 0, false);
  Probe* b = add("b", 1, true);
  // Both probes claimed the touch and a is served first, so b is gone before its own turn in the
  // same move. The hook runs on the second move too and then asks to remove a handler that has
  // already left.
  a->onMoved = [&](Touch*) { td.removeHandler(b); };
  down();
  move();
  move();
  up();
  EXPECT_EQ(log, (Log{"a:began", "b:began", "a:moved", "a:moved", "a:ended"}));
}

TEST_F(TouchDispatchTest, HandlerAddedDuringDispatchWaitsForTheNextTouch) {
  Probe* a = add("a", 0, true, false);
  RefPtr<Probe> late = RefPtr<Probe>::adopt(new Probe("late", &log));
  a->onBegan = [&](Touch*) {
    // -5 ranks ahead of a at 0, so the new handler leads from the next touch on. There it claims
    // and swallows, and a is not asked at all.
    if (!td.hasHandler(late.get())) td.addTargetedHandler(late.get(), late.get(), -5, true);
  };
  down();
  up();
  EXPECT_EQ(log, (Log{"a:began"}));
  log.clear();
  down();
  up();
  EXPECT_EQ(log, (Log{"late:began", "late:ended"}));
}

TEST_F(TouchDispatchTest, OwnerStaysAliveWhileItsHandlerRuns) {
  // The only reference to the probe is dropped inside its own ended handler.
  auto* p = new Probe("p", &log);
  td.addTargetedHandler(p, p, 0, true);
  bool alive = false;
  // The running function is a member of p, so destroying p in here would also destroy the closure
  // being executed. p is captured by value and alive lives on the test's stack, so the result can
  // be read after the probe is gone.
  p->onEnded = [&, p](Touch*) {
    td.removeHandler(p);
    p->release();
    alive = p->retainCount() >= 1;  // still held by the dispatcher's call
    p->claims_ = false;             // touching it is safe
  };
  down();
  up();
  EXPECT_TRUE(alive);
}

TEST_F(TouchDispatchTest, SecondFingerIsOfferedAfresh) {
  Probe* tracker = add("tracker", 0, true);
  add("below", 1, true);
  bool tracking = false;
  // The first finger finds tracking false and is claimed. The second finds it true, so the probe
  // refuses and the touch goes to the handler below.
  tracker->onBegan = [&](Touch*) {
    tracker->claims_ = !tracking;
    tracking = true;
  };
  down(0);
  down(1);
  move(1);
  up(1);
  up(0);
  // Claims are kept per finger: the moves and the end of finger 1 go to "below", while finger 0
  // still ends at the tracker.
  EXPECT_EQ(log, (Log{"tracker:began", "tracker:began:1", "below:began:1", "below:moved:1", "below:ended:1",
                      "tracker:ended"}));
}

TEST_F(TouchDispatchTest, CancelGoesToClaimersInsteadOfEnded) {
  add("a", 0, false);
  add("b", 1, true);
  add("c", 2, true);
  down();
  // a claimed without swallowing and b claimed and swallowed, so c was not asked and gets no
  // cancel either.
  td.touchCancelled(0, Vec2(10, 10));
  up();  // nothing left to end
  EXPECT_EQ(log, (Log{"a:began", "b:began", "a:cancelled", "b:cancelled"}));
  EXPECT_EQ(td.activeTouchCount(), 0u);
}

TEST_F(TouchDispatchTest, BeganForAFingerAlreadyDownCancelsTheOldTouch) {
  // A lost touch-up must not leave the old claim behind: the handler that
  // had the old touch would otherwise get the new one's moves and end.
  Probe* a = add("a", 0, true);
  add("b", 1, true);
  bool first = true;
  // Claims the first began and refuses the second, which makes it visible that the new touch is
  // offered afresh and not handed to the old claimer.
  a->onBegan = [&](Touch*) {
    a->claims_ = first;
    first = false;
  };
  down();
  down();  // same id, no up in between
  up();
  // The cancel comes before the new began, so a handler can drop its old state first. The end then
  // goes to b, the claimer of the second touch.
  EXPECT_EQ(log, (Log{"a:began", "a:cancelled", "a:began", "b:began", "b:ended"}));
}

TEST_F(TouchDispatchTest, MovesAndEndsOfUnknownTouchesAreIgnored) {
  add("a", 0, true);
  // Finger 7 has not been down, so there are no claimers to send its events to, even though a
  // handler is registered.
  move(7);
  up(7);
  td.touchCancelled(7, Vec2());
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, DisabledDispatchDropsTouches) {
  add("a", 0, true);
  td.setDispatchEnabled(false);
  down();
  up();
  // Switched on again before the check: the touch dropped in the meantime is not kept back and
  // delivered late.
  td.setDispatchEnabled(true);
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatchTest, TouchLocationIsInDesignPoints) {
  Probe* a = add("a", 0, true);
  Vec2 where, start;
  a->onEnded = [&](Touch* t) {
    where = t->getLocation();
    start = t->getStartLocation();
  };
  td.touchBegan(0, Vec2(100, 80));
  td.touchEnded(0, Vec2(110, 0));
  // The y axis is flipped over a height of 480: 80 gives 400, and 0 gives 480. The start location
  // is still that of the began when the touch ends elsewhere.
  EXPECT_EQ(start, Vec2(100, 400));
  EXPECT_EQ(where, Vec2(110, 480));
}

// --- layers ---

class ClaimAllLayer : public Layer {
 public:
  static ClaimAllLayer* create(int priority, Log* log) {
    auto* l = new ClaimAllLayer();
    l->init();
    // Priority and log must be in place before the layer is on the stage with touch enabled,
    // because registration reads the first and the handlers write to the second without a null
    // check.
    l->priority_ = priority;
    l->log_ = log;
    l->autorelease();
    return l;
  }
  void registerWithTouchDispatcher() override {
    // Registers with the priority given to create() and with swallowing on, so together with the
    // claim in onTouchBegan the first such layer asked keeps the touch.
    Director::instance().touchDispatcher().addTargetedHandler(this, this, priority_, true);
  }
  bool onTouchBegan(Touch*) override {
    log_->push_back(getName() + ":began");
    return true;
  }
  void onTouchEnded(Touch*) override {
    log_->push_back(getName() + ":ended");
    if (onEnded) onEnded();
  }
  bool onBackKey() override {
    log_->push_back(getName() + ":back");
    if (onBack) onBack();
    // Back is reported as handled and Menu, below, as not handled, so the tests can tell the two
    // results of fx.key() apart.
    return true;
  }
  bool onMenuKey() override {
    log_->push_back(getName() + ":menu");
    return false;
  }
  std::function<void()> onEnded, onBack;

 private:
  int priority_ = 0;
  Log* log_ = nullptr;
};

class LayerDispatchTest : public ::testing::Test {
 protected:
  testing::HeadlessFixture fx;
  Log log;
  Scene* scene = fx.runScene();

  ClaimAllLayer* layer(const std::string& name, int priority, Node* parent = nullptr) {
    ClaimAllLayer* l = ClaimAllLayer::create(priority, &log);
    l->setName(name);
    (parent ? parent : scene)->addChild(l);
    return l;
  }
};

TEST_F(LayerDispatchTest, InvisibleLayersAreStillOffered) {
  // The dispatcher does not look at visibility; handlers decide.
  ClaimAllLayer* hidden = layer("hidden", 0);
  hidden->setTouchEnabled(true);
  hidden->setVisible(false);
  Node* hiddenParent = Node::create();
  hiddenParent->setVisible(false);
  scene->addChild(hiddenParent);
  ClaimAllLayer* inner = layer("inner", -1, hiddenParent);
  // At -1 the inner layer is asked before the hidden one at 0 and swallows the touch. The hidden
  // layer gets its turn once the inner one has been switched off.
  inner->setTouchEnabled(true);
  fx.tap(Vec2(10, 10));
  EXPECT_EQ(log, (Log{"inner:began", "inner:ended"}));
  inner->setTouchEnabled(false);
  log.clear();
  fx.tap(Vec2(10, 10));
  EXPECT_EQ(log, (Log{"hidden:began", "hidden:ended"}));
}

TEST_F(LayerDispatchTest, RegistrationFollowsTheStage) {
  TouchDispatcher& td = Director::instance().touchDispatcher();
  // The RefPtr keeps the layer alive while it is off the stage, both before the first addChild and
  // between removal and the second one.
  RefPtr<ClaimAllLayer> l = ClaimAllLayer::create(-7, &log);
  l->setTouchEnabled(true);  // off stage: waits for onEnter
  EXPECT_FALSE(td.hasHandler(l.get()));
  scene->addChild(l);
  EXPECT_EQ(td.priorityOf(l.get()), -7);
  l->removeFromParent();
  EXPECT_FALSE(td.hasHandler(l.get()));
  // Leaving the stage drops the registration but not the setting, so coming back registers the
  // layer again without another setTouchEnabled call.
  scene->addChild(l);
  EXPECT_TRUE(td.hasHandler(l.get()));
  l->setTouchEnabled(false);
  EXPECT_FALSE(td.hasHandler(l.get()));
}

TEST_F(LayerDispatchTest, LayerRemovingItselfInItsOwnTouchEnded) {
  ClaimAllLayer* l = layer("self", 0);
  l->setTouchEnabled(true);
  l->onEnded = [l] { l->removeFromParent(); };
  fx.tap(Vec2(10, 10));
  // The frame step lets go of the removed layer, so l must not be used after this. The second tap
  // finds no handler and adds nothing to the log.
  fx.step();
  fx.tap(Vec2(10, 10));
  EXPECT_EQ(log, (Log{"self:began", "self:ended"}));
}

TEST_F(LayerDispatchTest, KeysGoToEveryDelegateInRegistrationOrder) {
  ClaimAllLayer* a = layer("a", 0);
  ClaimAllLayer* b = layer("b", 0);
  ClaimAllLayer* c = layer("c", 0);
  a->setKeysEnabled(true);
  b->setKeysEnabled(true);
  c->setKeysEnabled(true);
  // A handled key is not swallowed: all three layers get Back although the first already returned
  // true. The result is true here because they handle it, and false for Menu because none does.
  EXPECT_TRUE(fx.key(Key::Back));
  EXPECT_FALSE(fx.key(Key::Menu));
  EXPECT_EQ(log, (Log{"a:back", "b:back", "c:back", "a:menu", "b:menu", "c:menu"}));
}

TEST_F(LayerDispatchTest, KeyDelegatesChangedDuringDelivery) {
  ClaimAllLayer* a = layer("a", 0);
  ClaimAllLayer* b = layer("b", 0);
  a->setKeysEnabled(true);
  b->setKeysEnabled(true);
  ClaimAllLayer* added = nullptr;
  // a removes b (skipped at once) and adds a new delegate (next key only).
  a->onBack = [&] {
    // Makes the change once. On the second key b has already been removed and its pointer must not
    // be used again.
    if (added) return;
    b->removeFromParent();
    added = layer("new", 0);
    added->setKeysEnabled(true);
  };
  fx.key(Key::Back);
  // Neither b nor the new layer shows up: removal counts at once within the delivery, while an
  // added delegate waits for the next key.
  EXPECT_EQ(log, (Log{"a:back"}));
  log.clear();
  fx.key(Key::Back);
  EXPECT_EQ(log, (Log{"a:back", "new:back"}));
}

TEST_F(LayerDispatchTest, KeysOffTheStageAreNotDelivered) {
  RefPtr<ClaimAllLayer> l = ClaimAllLayer::create(0, &log);
  l->setName("l");
  l->setKeysEnabled(true);
  // False because nobody received the key: the layer has keys enabled but is not on the stage yet.
  EXPECT_FALSE(fx.key(Key::Back));
  scene->addChild(l);
  EXPECT_TRUE(fx.key(Key::Back));
  l->removeFromParent();
  EXPECT_FALSE(fx.key(Key::Back));
  // A single entry for three key presses, the one made while the layer was in the scene.
  EXPECT_EQ(log, (Log{"l:back"}));
}

}  // namespace
}  // namespace engine
