// Menus and two-image items: claiming, hit tests in the item's own space,
// selection that follows the finger, activation, and menus changed from
// inside their own taps.
#include "engine/menu/menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/director/director.h"
#include "engine/menu/menu_item.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"

namespace engine {
namespace {

Sprite* image(float w, float h) { return Sprite::createWithTexture(Texture::createPlaceholder(int(w), int(h))); }

// A target with a selector, as the game's screens are.
class Screen : public Layer {
 public:
  static Screen* create() { return createWithInit(new Screen()); }
  void onButton(Ref* sender) { senders.push_back(sender); }
  // Bare pointers that hold no reference: they serve to identify the sender, and can be followed
  // only while the item itself is alive.
  std::vector<Ref*> senders;
};

class MenuTest : public ::testing::Test {
 public:
  // Must stay the first member: scene is initialised from it, and members are built in order of
  // declaration.
  testing::HeadlessFixture fx;
  Scene* scene = fx.runScene();
  Screen* screen = nullptr;
  Menu* menu = nullptr;

  void SetUp() override {
    screen = Screen::create();
    scene->addChild(screen);
    menu = Menu::create();
    screen->addChild(menu);
  }
  // A 40 × 20 item centred at p.
  TwoImageMenuItem* item(Vec2 p, int tag = 0) {
    auto* it = TwoImageMenuItem::create(image(40, 20), image(40, 20), screen, &Screen::onButton);
    it->setPosition(p);
    it->setTag(tag);
    menu->addChild(it);
    return it;
  }
};

TEST_F(MenuTest, TapActivatesWithTheItemAsSender) {
  MenuItem* a = item(Vec2(100, 100));
  std::vector<Ref*> fromFunction;
  // This item takes a function instead of a target and method; both forms hand over the item
  // itself as the sender.
  auto* b = TwoImageMenuItem::create(image(40, 20), image(40, 20), [&](Ref* s) { fromFunction.push_back(s); });
  b->setPosition(Vec2(300, 100));
  menu->addChild(b);

  // 10 right and 5 up from the centre, inside the half size of 20 × 10, so the hit does not depend
  // on touching the exact middle.
  fx.tap(Vec2(110, 105));
  fx.tap(Vec2(300, 100));
  EXPECT_EQ(screen->senders, (std::vector<Ref*>{a}));
  EXPECT_EQ(fromFunction, (std::vector<Ref*>{b}));
  EXPECT_EQ(menu->getState(), Menu::State::Waiting);
}

TEST_F(MenuTest, PriorityIsFixedAtCreationAndTouchesAreSwallowed) {
  TouchDispatcher& td = Director::instance().touchDispatcher();
  EXPECT_EQ(td.priorityOf(menu), Menu::kDefaultPriority);
  Menu* other = Menu::create(-129);
  screen->addChild(other);
  EXPECT_EQ(td.priorityOf(other), -129);
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));

  // A layer behind the menu never sees a touch the menu claimed.
  screen->setTouchEnabled(true);  // priority 0, claims nothing (base)
  item(Vec2(100, 100));
  // The other menu at -129 is asked first, but it has no items and so refuses, and the touch goes
  // on to the menu that holds the item.
  fx.tap(Vec2(100, 100));
  EXPECT_EQ(screen->senders.size(), 1u);
}

// A layer behind the menu that records what reaches it.
class Behind : public Layer {
 public:
  static Behind* create() { return createWithInit(new Behind()); }
  bool onTouchBegan(Touch*) override {
    ++began;
    // Claims whatever reaches it, so began counts the touches the menu let through.
    return true;
  }
  int began = 0;
};

TEST_F(MenuTest, RefusedTouchesGoOnToTheNextHandler) {
  struct Case {
    const char* what;
    std::function<void(MenuTest&, MenuItem*)> change;
  };
  const std::vector<Case> cases = {
      {"disabled item", [](MenuTest&, MenuItem* it) { it->setEnabled(false); }},
      {"invisible item", [](MenuTest&, MenuItem* it) { it->setVisible(false); }},
      {"invisible menu", [](MenuTest& t, MenuItem*) { t.menu->setVisible(false); }},
      {"invisible ancestor", [](MenuTest& t, MenuItem*) { t.screen->setVisible(false); }},
      {"touch beside the item", [](MenuTest&, MenuItem* it) { it->setPosition(Vec2(200, 200)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases hide the menu or the whole screen and leave a changed item behind, so each round
    // first restores visibility and empties the menu.
    menu->removeAllChildren();
    menu->setVisible(true);
    screen->setVisible(true);
    screen->senders.clear();
    Behind* behind = Behind::create();
    behind->setTouchEnabled(true);
    scene->addChild(behind);
    MenuItem* it = item(Vec2(100, 100));
    // The change is made before the finger goes down, so the menu has to refuse at the began
    // stage; once it had claimed the touch, nothing could pass to the layer behind.
    c.change(*this, it);
    fx.tap(Vec2(100, 100));
    EXPECT_TRUE(screen->senders.empty());
    EXPECT_EQ(behind->began, 1);
    // A refusal must leave the menu waiting, not tracking, or it would turn down the next touch as
    // well.
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    // Taken out so that the next round's fresh counter is the one handler behind the menu.
    behind->removeFromParent();
  }
}

TEST_F(MenuTest, PressOnAReleaseOnB) {
  TwoImageMenuItem* a = item(Vec2(100, 100), 1);
  TwoImageMenuItem* b = item(Vec2(300, 100), 2);
  fx.touchDown(0, Vec2(100, 100));
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(a->getSelectedImage()->isVisible());
  EXPECT_FALSE(a->getNormalImage()->isVisible());

  // The items cover x from 80 to 120 and from 280 to 320, so 200 lies in neither. The menu keeps
  // its claim on the touch even with nothing selected, which is how the next move can select b.
  fx.touchMove(0, Vec2(200, 100));  // between the two: nothing selected
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(a->getNormalImage()->isVisible());
  EXPECT_EQ(menu->getSelectedItem(), nullptr);

  fx.touchMove(0, Vec2(300, 100));
  EXPECT_TRUE(b->isSelected());
  fx.touchUp(0, Vec2(300, 100));
  EXPECT_FALSE(b->isSelected());
  // Where the finger lifts decides: b fires although the press began on a, and a does not fire at
  // all.
  EXPECT_EQ(screen->senders, (std::vector<Ref*>{b}));
}

TEST_F(MenuTest, ReleaseAwayFromEveryItemActivatesNothing) {
  item(Vec2(100, 100));
  fx.touchDown(0, Vec2(100, 100));
  // Leaving the item clears the selection, so the release has nothing to activate but must still
  // bring the menu back to Waiting.
  fx.touchMove(0, Vec2(400, 400));
  fx.touchUp(0, Vec2(400, 400));
  EXPECT_TRUE(screen->senders.empty());
  EXPECT_EQ(menu->getState(), Menu::State::Waiting);
}

TEST_F(MenuTest, CancelUnselectsWithoutActivating) {
  TwoImageMenuItem* a = item(Vec2(100, 100));
  fx.touchDown(0, Vec2(100, 100));
  // The finger is still over the item here; a release at this point would activate it, a cancel
  // must not.
  fx.touchCancel(0, Vec2(100, 100));
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(a->getNormalImage()->isVisible());
  EXPECT_TRUE(screen->senders.empty());
  fx.tap(Vec2(100, 100));  // and the menu takes the next tap
  EXPECT_EQ(screen->senders.size(), 1u);
}

TEST_F(MenuTest, ItemThatLeavesWhilePressedDoesNotFireOnRelease) {
  // What happens to the pressed item between the finger going down and up.
  struct Case {
    const char* what;
    std::function<void(MenuTest&, TwoImageMenuItem*)> change;
  };
  const Case cases[] = {
      {"removed (page rebuilt)", [](MenuTest&, TwoImageMenuItem* a) { a->removeFromParent(); }},
      {"disabled", [](MenuTest&, TwoImageMenuItem* a) { a->setEnabled(false); }},
      {"hidden", [](MenuTest&, TwoImageMenuItem* a) { a->setVisible(false); }},
      {"removed and put back",
       [](MenuTest& t, TwoImageMenuItem* a) {
         RefPtr<TwoImageMenuItem> keep(a);
         a->removeFromParent();
         t.menu->addChild(a);
       }},
      {"menu emptied and refilled with it",
       [](MenuTest& t, TwoImageMenuItem* a) {
         RefPtr<TwoImageMenuItem> keep(a);
         t.menu->removeAllChildren();
         t.menu->addChild(a);
       }},
      // Last: the other menu stays on the screen.
      {"moved to another menu",
       [](MenuTest& t, TwoImageMenuItem* a) {
         RefPtr<TwoImageMenuItem> keep(a);
         a->removeFromParent();
         Menu* other = Menu::create();
         t.screen->addChild(other);
         other->addChild(a);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen->senders.clear();
    menu->removeAllChildren();
    TwoImageMenuItem* a = item(Vec2(100, 100));
    fx.touchDown(0, Vec2(100, 100));
    ASSERT_EQ(menu->getSelectedItem(), a);
    c.change(*this, a);
    fx.touchUp(0, Vec2(100, 100));
    EXPECT_TRUE(screen->senders.empty());
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), Menu::State::Waiting);
    // The rebuilt page takes the next tap.
    TwoImageMenuItem* fresh = item(Vec2(300, 100));
    fx.tap(Vec2(300, 100));
    EXPECT_EQ(screen->senders, (std::vector<Ref*>{fresh}));
  }
}

TEST_F(MenuTest, SecondFingerIsNotClaimedWhileTracking) {
  item(Vec2(100, 100));
  item(Vec2(300, 100));
  fx.touchDown(0, Vec2(100, 100));
  // The menu follows one finger at a time. It refuses this one, so lifting it does not activate
  // the second item or disturb the first press.
  fx.touchDown(1, Vec2(300, 100));
  fx.touchUp(1, Vec2(300, 100));
  fx.touchUp(0, Vec2(100, 100));
  ASSERT_EQ(screen->senders.size(), 1u);
  // Both items share tag 0, so the position tells them apart: 100 is the item under the first
  // finger.
  EXPECT_EQ(static_cast<Node*>(screen->senders[0])->getPositionX(), 100);
}

TEST_F(MenuTest, PressCutOffBySwitchingTouchOffDoesNotJamTheMenu) {
  TwoImageMenuItem* a = item(Vec2(100, 100));
  fx.touchDown(0, Vec2(100, 100));
  // Switching touch off takes the menu out of the dispatcher, so it cannot learn of the release.
  // It has to drop the press and the selection by itself, or it would go on refusing touches as if
  // a finger were down.
  menu->setTouchEnabled(false);  // mid-press: the end never arrives
  fx.touchUp(0, Vec2(100, 100));
  EXPECT_TRUE(screen->senders.empty());
  menu->setTouchEnabled(true);
  fx.tap(Vec2(100, 100));
  EXPECT_EQ(screen->senders, (std::vector<Ref*>{a}));
  EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, HitTestIsInTheItemsOwnSpace) {
  // 40 × 20 scaled by 2 covers 80 × 40 around its centre, edges included.
  struct Case {
    Vec2 p;
    bool hit;
  };
  MenuItem* it = item(Vec2(400, 240));
  it->setScale(2);
  const std::vector<Case> cases = {
      {{400, 240}, true},  {{439, 259}, true},  {{440, 260}, true},  // corner, on the edge
      {{441, 240}, false}, {{400, 261}, false}, {{360, 220}, true},  // other corner
      {{359, 240}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(it->containsWorldPoint(c.p), c.hit) << c.p.x << "," << c.p.y;
  }
  // Rotated by 90°: the item now stands 20 wide and 40 high.
  it->setScale(1);
  it->setRotation(90);
  // Turned, the item covers x from 390 to 410 and y from 220 to 260. A point 19 above the centre
  // is inside and one 19 to the side is outside, the reverse of the unrotated box.
  EXPECT_TRUE(it->containsWorldPoint(Vec2(400, 259)));
  EXPECT_FALSE(it->containsWorldPoint(Vec2(419, 240)));
  // Through a moved and scaled parent.
  it->setRotation(0);
  screen->setPosition(Vec2(100, 0));
  menu->setScale(0.5f);
  // (20, 10) is the middle of the 40 × 20 item in its own coordinates, so this gives the place
  // where its centre appears after the parents' transforms.
  const Vec2 centre = it->toWorld(Vec2(20, 10));
  // Makes sure the parents did move the item; otherwise the tap below would pass even if their
  // transforms were ignored.
  EXPECT_NE(centre, Vec2(400, 240));
  fx.tap(centre);
  EXPECT_EQ(screen->senders.size(), 1u);
}

TEST_F(MenuTest, TopmostItemWinsWhereItemsOverlap) {
  MenuItem* low = item(Vec2(100, 100));
  MenuItem* high = item(Vec2(110, 100));
  // The items cover x from 80 to 120 and from 90 to 130, so 105 is inside both. With equal z the
  // one added later is on top.
  fx.tap(Vec2(105, 100));
  menu->setChildZ(low, 5);  // now drawn last, so on top
  fx.tap(Vec2(105, 100));
  EXPECT_EQ(screen->senders, (std::vector<Ref*>{high, low}));
}

TEST_F(MenuTest, MenuRebuiltInsideItsOwnTap) {
  // The callback removes the menu that is delivering the tap and builds a
  // new one in its place; the old one stays valid until the tap is over.
  int rebuilt = 0;
  // Declared before it is assigned so that the lambda can refer to itself by reference and hand
  // itself on to the next item.
  std::function<void(Ref*)> rebuild;
  rebuild = [&](Ref*) {
    ++rebuilt;
    menu->removeFromParent();
    // The member now names the new menu, so the second tap's callback removes this one and not the
    // menu already taken out.
    menu = Menu::create();
    auto* fresh = TwoImageMenuItem::create(image(40, 20), image(40, 20), rebuild);
    fresh->setPosition(Vec2(100, 100));
    menu->addChild(fresh);
    screen->addChild(menu);
  };
  auto* first = TwoImageMenuItem::create(image(40, 20), image(40, 20), rebuild);
  first->setPosition(Vec2(100, 100));
  menu->addChild(first);

  fx.tap(Vec2(100, 100));
  fx.step();  // the old menu goes with the pool drain
  fx.tap(Vec2(100, 100));
  fx.step();
  EXPECT_EQ(rebuilt, 2);
  // Three menus have existed by now. One handler left means that each removed menu gave up its
  // registration.
  EXPECT_EQ(Director::instance().touchDispatcher().handlerCount(), 1u);
}

TEST_F(MenuTest, MenuSwitchedOffInItsOwnCallbackGetsNoMoreTouches) {
  auto* it = TwoImageMenuItem::create(image(40, 20), image(40, 20), [&](Ref*) {
    // A null marker is enough, since only the number of calls is checked.
    screen->senders.push_back(nullptr);
    menu->setTouchEnabled(false);
  });
  it->setPosition(Vec2(100, 100));
  menu->addChild(it);
  fx.tap(Vec2(100, 100));
  fx.tap(Vec2(100, 100));
  EXPECT_EQ(screen->senders.size(), 1u);
}

TEST_F(MenuTest, TargetSurvivesBeingRemovedByItsOwnCallback) {
  // The screen (the target) removes itself, the menu and the item with it.
  struct Closer : Screen {
    void close(Ref*) {
      removeFromParent();
      closed = true;  // still a live object here
    }
    bool closed = false;
  };
  // This reference keeps the screen readable for the checks after it has left the scene.
  RefPtr<Closer> closer = RefPtr<Closer>::adopt(new Closer());
  // The object is built directly and not through create(), so init() has to be called by hand.
  closer->init();
  scene->addChild(closer);
  Menu* cm = Menu::create(-130);
  closer->addChild(cm);
  auto* it = TwoImageMenuItem::create(image(40, 20), image(40, 20), closer.get(), &Closer::close);
  it->setPosition(Vec2(100, 100));
  cm->addChild(it);
  fx.tap(Vec2(100, 100));
  EXPECT_TRUE(closer->closed);
  EXPECT_EQ(closer->getParent(), nullptr);
}

TEST(TwoImageMenuItemTest, ImagesFollowTheState) {
  testing::HeadlessFixture fx;
  Sprite* normal = image(117, 40);
  Sprite* pressed = image(117, 40);
  Sprite* disabled = image(117, 40);
  // The item has no parent in this test, so the RefPtr is what keeps it and its three images
  // alive.
  RefPtr<TwoImageMenuItem> it = TwoImageMenuItem::create(normal, pressed, disabled);
  EXPECT_EQ(it->getContentSize(), Size(117, 40));
  EXPECT_EQ(it->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(it->getNormalImage(), normal);
  EXPECT_EQ(normal->getParent(), it.get());

  struct Case {
    bool enabled, selected;
    Node* shown;
  };
  // Being disabled outranks being selected: the last row sets both and still shows the disabled
  // image. Exactly one image may be visible in each row.
  for (const Case& c : std::vector<Case>{
           {true, false, normal}, {true, true, pressed}, {false, false, disabled}, {false, true, disabled}}) {
    it->setEnabled(c.enabled);
    c.selected ? it->selected() : it->unselected();
    for (Node* n : {static_cast<Node*>(normal), static_cast<Node*>(pressed), static_cast<Node*>(disabled)})
      EXPECT_EQ(n->isVisible(), n == c.shown) << c.enabled << c.selected;
  }

  // Without a disabled image the normal one stays up.
  it->setDisabledImage(nullptr);
  it->setEnabled(false);
  EXPECT_TRUE(normal->isVisible());

  // Opacity and colour go to the hidden pressed image too, so a later press does not show it with
  // the old look.
  it->setOpacity(100);
  it->setColor(Rgb(10, 20, 30));
  EXPECT_EQ(normal->getOpacity(), 100);
  EXPECT_EQ(pressed->getOpacity(), 100);
  EXPECT_EQ(pressed->getColor().g, 20);

  // The normal image is required and create() gives null without it. The pressed image may be
  // null, as the next test shows.
  EXPECT_EQ(TwoImageMenuItem::create(nullptr, pressed), nullptr);
}

TEST(TwoImageMenuItemTest, DisabledItemDoesNotActivate) {
  testing::HeadlessFixture fx;
  int runs = 0;
  RefPtr<MenuItem> it = TwoImageMenuItem::create(image(10, 10), nullptr, [&](Ref*) { ++runs; });
  it->activate();
  it->setEnabled(false);
  it->activate();
  // One run from the call made while enabled; the second call, made while disabled, adds nothing.
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace engine
