#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/animation.h"
#include "engine/formats/bmfont.h"
#include "engine/formats/image.h"
#include "engine/render/texture.h"
#include "engine/scene/sprite.h"
#include "engine/testing/headless_fixture.h"
#include "engine/text/bitmap_label.h"
#include "framework/qvDevice.h"
#include "state/Global.h"

using quvora::Global;
using quvora::Singleton;

using engine::Node;
using engine::Sprite;
using engine::Vec2;

namespace {

// A power of two, so a frame count times this is exact in float and adds no rounding to the time
// checks. It must equal what one fx.step() advances, because elapsed time is computed from it
// rather than read from the engine.
constexpr float kDt = 1.0f / 64.0f;

// Collects the callbacks of the motions.
class Probe : public Node {
 public:
  void done(Node* node) {
    ++calls;
    moved = node;
  }
  void doneWithData(Node* node, void* payload) {
    ++calls;
    moved = node;
    data = payload;
  }
  // Counts both callback forms, so a test can tell a callback that came once from one that came
  // twice or not at all.
  int calls = 0;
  Node* moved = nullptr;
  void* data = nullptr;
};

// Base of the display tests. The parent is a borrowed pointer kept alive by the scene it is added
// to, so it must not be used once fx is gone.
class GlobalDisplayTest : public ::testing::Test {
 protected:
  GlobalDisplayTest() {
    quvora::qvDevice::getDevice()->setViewSizeType(3, 0);
    fx.runScene();
    parent = Node::create();
    fx.scene()->addChild(parent);
  }
  // Members are destroyed after this body runs, so the Global singleton and the device go while
  // the headless engine in fx still exists.
  ~GlobalDisplayTest() override {
    Singleton<Global>::destroyInstance();
    quvora::qvDevice::purgeDevice();
  }

  // Frames until the probe is called (at most `limit`); the time it took.
  float secondsUntilCalled(const Probe& probe, int limit = 200) {
    // Counting starts at 1 because the frame is stepped before the probe is looked at. The default
    // limit of 200 frames is 3.125 s; running out gives -1, which fails the callers' lower bound
    // instead of looping on.
    for (int frame = 1; frame <= limit; ++frame) {
      fx.step();
      if (probe.calls > 0) return static_cast<float>(frame) * kDt;
    }
    return -1;
  }

  engine::testing::HeadlessFixture fx;
  Node* parent = nullptr;
};

// A 13-cell strip, 10 px a cell, like "digtal.png".
engine::Texture* strip13() { return engine::Texture::createPlaceholder(130, 20); }

// Index i holds the child with tag + i, so the units digit comes first. A missing tag, or a child
// that is not a Sprite, leaves a null entry in its place and keeps the later indexes aligned.
std::vector<Sprite*> digitsByTag(Node* parent, int tag, int n) {
  std::vector<Sprite*> out;
  for (int i = 0; i < n; ++i) out.push_back(dynamic_cast<Sprite*>(parent->childWithTag(tag + i)));
  return out;
}

TEST_F(GlobalDisplayTest, ShowFigurePlacesDigitsUnitsFirst) {
  // step = 130 / 13 - 3 = 7.
  struct Case {
    const char* name;
    long earlier;  // drawn first with the same tag; -1 for none
    long value;
    // With 0 a single digit is shifted by half a step, 100 + 7 / 2 = 103.5; with 1 it stays at the
    // given x. Numbers of two or more digits are placed the same either way.
    int keepLone;
    std::vector<float> xs;     // by tag offset: units first
    std::vector<float> cellX;  // the cell each digit shows
  } cases[] = {
      {"lone zero centred", -1, 0, 0, {103.5f}, {0}},
      {"lone zero kept", -1, 0, 1, {100}, {0}},
      {"1234 over 56789", 56789, 1234, 1, {121, 114, 107, 100}, {40, 30, 20, 10}},
      {"negative shows 0", -1, -42, 1, {100}, {0}},
      {"two digits ignore keepLone", -1, 90, 0, {107, 100}, {0, 90}},
  };
  // For 1234 the units digit 4 stands at 100 + 3 * 7 = 121 and shows the cell at 4 * 10 = 40; the
  // leading 1 stands at 100 and shows the cell at 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    parent->removeAllChildren();
    engine::Texture* strip = strip13();
    // The earlier number is drawn with another z-order and scale, so a digit left over from it
    // would also fail the checks below.
    if (c.earlier >= 0) Global::showFigure(parent, strip, Vec2(100, 50), 13, c.earlier, 3, 0, 2000, true, 1.0f, 1);
    Global::showFigure(parent, strip, Vec2(100, 50), 13, c.value, 3, 4, 2000, true, 0.5f, c.keepLone);
    // The count is what catches a leftover fifth digit of 56789: its tag, 2004, lies beyond the
    // four tags looked up for 1234.
    ASSERT_EQ(parent->getChildrenCount(), c.xs.size());
    const auto digits = digitsByTag(parent, 2000, static_cast<int>(c.xs.size()));
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      ASSERT_NE(digits[i], nullptr) << i;
      // The spacing stays at 7 px a digit although the digits are drawn at scale 0.5; the step is
      // not scaled with them.
      EXPECT_FLOAT_EQ(digits[i]->getPositionX(), c.xs[i]) << i;
      EXPECT_FLOAT_EQ(digits[i]->getPositionY(), 50) << i;
      EXPECT_FLOAT_EQ(digits[i]->getTextureRect().origin.x, c.cellX[i]) << i;
      EXPECT_EQ(digits[i]->getTextureRect().size, engine::Size(10, 20)) << i;
      EXPECT_EQ(digits[i]->getAnchorPoint(), Vec2(0, 0));
      EXPECT_FLOAT_EQ(digits[i]->getScale(), 0.5f);
      EXPECT_EQ(digits[i]->getZOrder(), 4);
    }
  }
}

// Old digits are removed by walking up from the base tag until a tag is missing. Here 2000 is
// taken and 2001 is free, so the walk ends there and the node at 2002 survives. Figures sharing a
// parent therefore need tag ranges that don't run into each other.
TEST_F(GlobalDisplayTest, ShowFigureClearingStopsAtTheFirstGap) {
  Node* atTag = Node::create();
  Node* pastGap = Node::create();
  parent->addChild(atTag, 0, 2000);
  parent->addChild(pastGap, 0, 2002);
  Global::showFigure(parent, strip13(), Vec2(0, 0), 13, 7, 3, 0, 2000, true, 1.0f, 1);
  EXPECT_EQ(parent->childWithTag(2002), pastGap);
  ASSERT_NE(parent->childWithTag(2000), nullptr);
  EXPECT_NE(parent->childWithTag(2000), atTag);
  EXPECT_EQ(parent->getChildrenCount(), 2u);
}

TEST_F(GlobalDisplayTest, ShowFigureSkipsDigitsTheStripLacks) {
  // A 5-cell strip has no cell for 9: the 9 is left out, the 3 is drawn.
  Global::showFigure(parent, engine::Texture::createPlaceholder(50, 10), Vec2(0, 0), 5, 93, 0, 0, 10, false, 1, 1);
  // The 3 is the units digit and takes tag 10. The tens digit would have had tag 11, which stays
  // empty.
  ASSERT_EQ(parent->getChildrenCount(), 1u);
  EXPECT_NE(parent->childWithTag(10), nullptr);
  EXPECT_EQ(parent->childWithTag(11), nullptr);
}

// The cell width is 100 / 10 = 10 px, so index 9 starts at x = 90 and is the last valid one. An
// index outside 0 to 9, or a null texture, gives null instead of a sprite.
TEST_F(GlobalDisplayTest, FigureSpriteCellsAndBounds) {
  engine::Texture* strip = engine::Texture::createPlaceholder(100, 20);
  Sprite* last = Global::figureSprite(strip, 10, 9);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getTextureRect(), engine::Rect(90, 0, 10, 20));
  EXPECT_EQ(Global::figureSprite(strip, 10, 10), nullptr);
  EXPECT_EQ(Global::figureSprite(strip, 10, -1), nullptr);
  EXPECT_EQ(Global::figureSprite(nullptr, 10, 0), nullptr);
}

TEST_F(GlobalDisplayTest, RemoveMaskOnlyWhenTheTagIsThere) {
  Global::addMask(parent, strip13(), 3, 77);
  Global::removeMask(parent, 78);
  EXPECT_EQ(parent->getChildrenCount(), 1u);
  Global::removeMask(parent, 77);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
  // A null parent is accepted and ignored, so callers need no check of their own.
  Global::removeMask(nullptr, 77);
}

// The vector given to moveObject is an offset from the start, (10, 10) + (100, 0) = (110, 10),
// while moveToObject takes the end point itself. swingObject comes back to where it began, so its
// end equals its start.
TEST_F(GlobalDisplayTest, MotionCallbacksComeAtTheirTime) {
  struct Case {
    const char* name;
    std::function<void(Probe*, Node*)> start;
    float seconds;  // when the callback is due
    Vec2 end;       // where the node ends
  } cases[] = {
      {"moveObject",
       [](Probe* p, Node* n) { Global::moveObject(p, n, &Probe::done, 0.3f, Vec2(10, 10), Vec2(100, 0)); }, 0.3f,
       Vec2(110, 10)},
      {"swingObject: d, then d beside d + 0.2",
       [](Probe* p, Node* n) { Global::swingObject(p, n, &Probe::done, 0.2f, Vec2(10, 10), Vec2(0, 30)); }, 0.6f,
       Vec2(10, 10)},
      {"moveToObject",
       [](Probe* p, Node* n) { Global::moveToObject(p, n, &Probe::done, 0.45f, Vec2(0, 0), Vec2(5, 6)); }, 0.45f,
       Vec2(5, 6)},
      {"jumpObject: 0.1 + 0.5 + 0.2",
       [](Probe* p, Node* n) { Global::jumpObject(p, n, &Probe::done, Vec2(0, 0), Vec2(0, 40)); }, 0.8f, Vec2(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RefPtr<Probe> probe(new Probe());
    // The RefPtr holds its own reference, so the one from new is dropped here and the probe dies
    // with the RefPtr. It has to outlive the motion that calls it.
    probe->release();
    Node* node = Node::create();
    parent->addChild(node);
    c.start(probe.get(), node);
    const float at = secondsUntilCalled(*probe);
    EXPECT_GE(at, c.seconds - 1e-4f);
    // The callback is due in the first frame that reaches its time: 0.3 s is 19.2 frames, so it
    // comes in frame 20, at 0.3125 s, within one frame of the nominal time.
    EXPECT_LT(at, c.seconds + kDt);
    EXPECT_EQ(probe->calls, 1);
    EXPECT_EQ(probe->moved, node);
    EXPECT_NEAR(node->getPositionX(), c.end.x, 1e-3);
    EXPECT_NEAR(node->getPositionY(), c.end.y, 1e-3);
  }
}

TEST_F(GlobalDisplayTest, JumpObjectGrowsThenFades) {
  engine::RefPtr<Probe> probe(new Probe());
  probe->release();
  Sprite* marker = Sprite::createWithTexture(strip13());
  parent->addChild(marker);
  Global::jumpObject(probe.get(), marker, &Probe::done, Vec2(0, 0), Vec2(0, 40));
  // The scale is set to 0 by the call itself, before any frame runs, so the marker doesn't flash
  // at full size.
  EXPECT_FLOAT_EQ(marker->getScale(), 0);
  fx.step(8);  // 0.125 s: grown, still opaque
  EXPECT_FLOAT_EQ(marker->getScale(), 1);
  EXPECT_EQ(marker->getOpacity(), 255);
  // 8 + 44 = 52 frames make 0.8125 s, just past the 0.1 + 0.5 + 0.2 s of the whole motion.
  fx.step(44);  // 0.8125 s
  EXPECT_EQ(marker->getOpacity(), 0);
  EXPECT_EQ(probe->calls, 1);
}

// A dialog slides in for 0.15 s, its callback starts the 0.2 s swing, and the
// swing's callback switches the buttons on: 0.75 s after the start.
class SlidingBox : public Probe {
 public:
  // The swing starts from where the slide left the node. This step doesn't touch the call counter,
  // so the probe reports only the end of the whole chain: 0.15 + 0.2 + 0.4 = 0.75 s.
  void slidIn(Node* node) { Global::swingObject(this, node, &Probe::done, 0.2f, node->getPosition(), Vec2(0, -20)); }
};

TEST_F(GlobalDisplayTest, SlideInPlusSwingEnablesButtonsAtThreeQuarters) {
  engine::RefPtr<SlidingBox> box(new SlidingBox());
  box->release();
  Node* panel = Node::create();
  parent->addChild(panel);
  Global::moveObject(box.get(), panel, &SlidingBox::slidIn, 0.15f, Vec2(400, 700), Vec2(0, -460));
  const float at = secondsUntilCalled(*box);
  EXPECT_GE(at, 0.75f - 1e-4f);
  EXPECT_LE(at, 0.75f + 2 * kDt);  // the frame that ends the slide may start the swing late
  // The slide ends at 700 - 460 = 240, and the swing must bring the panel back to exactly that
  // height.
  EXPECT_NEAR(panel->getPositionY(), 240, 1e-3);
}

TEST_F(GlobalDisplayTest, MoveToObject2PassesNodeAndData) {
  engine::RefPtr<Probe> probe(new Probe());
  probe->release();
  Node* node = Node::create();
  parent->addChild(node);
  int payload = 5;
  Global::moveToObject2(probe.get(), node, &Probe::doneWithData, &payload, 0.25f, Vec2(0, 0), Vec2(8, 8));
  EXPECT_EQ(node->getPosition(), Vec2(0, 0));
  // 15 frames are 0.234 s and 17 are 0.266 s, so the checks stand on either side of the 0.25 s
  // mark and don't depend on which way frame 16, exactly on it, falls.
  fx.step(15);
  EXPECT_EQ(probe->calls, 0);
  fx.step(2);
  EXPECT_EQ(probe->calls, 1);
  EXPECT_EQ(probe->moved, node);
  EXPECT_EQ(probe->data, &payload);
}

// A missing node, or a rotation argument of 0, yields null and starts nothing. A missing target
// and selector merely means no callback: the node still moves its 3 px.
TEST_F(GlobalDisplayTest, MotionsWithoutNodeOrSelectorAreSafe) {
  EXPECT_EQ(Global::moveObject(nullptr, nullptr, nullptr, 0.1f, Vec2(), Vec2()), nullptr);
  EXPECT_EQ(Global::rotateObject(nullptr, 1), nullptr);
  Node* node = Node::create();
  parent->addChild(node);
  EXPECT_EQ(Global::rotateObject(node, 0), nullptr);
  ASSERT_NE(Global::moveObject(nullptr, node, nullptr, 0.1f, Vec2(), Vec2(3, 0)), nullptr);
  fx.step(10);
  EXPECT_FLOAT_EQ(node->getPositionX(), 3);
}

TEST_F(GlobalDisplayTest, LoopingAnimationIsNullForAnUnknownName) {
  // The unknown-name checks must come before the animation is added below under the same name. A
  // failed lookup also leaves the name in the log.
  EXPECT_EQ(Global::createLoopingAnimation("getProp3", 9), nullptr);
  EXPECT_TRUE(fx.log().contains("getProp3"));
  EXPECT_EQ(Global::createRepeatedAnimation("getProp3", 9, 2), nullptr);

  engine::Animation* frames = engine::Animation::create(0.1f);
  frames->addFrameWithTexture(strip13(), engine::Rect(0, 0, 10, 20));
  engine::AnimationCache::instance().add("getProp3", frames);
  engine::Action* loop = Global::createLoopingAnimation("getProp3", 9);
  ASSERT_NE(loop, nullptr);
  EXPECT_EQ(loop->getTag(), 9);
  EXPECT_NE(dynamic_cast<engine::RepeatForever*>(loop), nullptr);
  auto* twice = dynamic_cast<engine::Repeat*>(Global::createRepeatedAnimation("getProp3", 4, 2));
  ASSERT_NE(twice, nullptr);
  // One frame of 0.1 s played twice gives 0.2 s.
  EXPECT_FLOAT_EQ(twice->getDuration(), 0.2f);
  EXPECT_EQ(twice->getTag(), 4);
}

// Weapon indexes start at 0 and run to 10, with several weapons sharing a file; monster and boss
// numbers start at 1. Boss numbers have their own table, so boss 1 plays monster_4. Numbers
// outside a table play nothing.
TEST_F(GlobalDisplayTest, SoundTables) {
  struct Case {
    const char* name;
    std::function<void()> play;
    const char* sound;  // null: nothing plays
  } cases[] = {
      {"weapon 0", [] { Global::playWeaponEffect(0); }, "tone/weapon_1245.mp3"},
      {"weapon 2", [] { Global::playWeaponEffect(2); }, "tone/weapon_3.mp3"},
      {"weapon 4", [] { Global::playWeaponEffect(4); }, "tone/weapon_1245.mp3"},
      {"weapon 6", [] { Global::playWeaponEffect(6); }, "tone/weapon_67.mp3"},
      {"weapon 7", [] { Global::playWeaponEffect(7); }, "tone/weapon_8.mp3"},
      {"weapon 9", [] { Global::playWeaponEffect(9); }, "tone/weapon_10.mp3"},
      {"weapon 10", [] { Global::playWeaponEffect(10); }, "tone/weapon_11.mp3"},
      {"weapon 11", [] { Global::playWeaponEffect(11); }, nullptr},
      {"weapon -1", [] { Global::playWeaponEffect(-1); }, nullptr},
      {"monster 9", [] { Global::playMonsterEffect(9, false); }, "tone/monster_9.mp3"},
      {"monster 1", [] { Global::playMonsterEffect(1, false); }, "tone/monster_1.mp3"},
      {"monster 0", [] { Global::playMonsterEffect(0, false); }, nullptr},
      {"boss 1", [] { Global::playMonsterEffect(1, true); }, "tone/monster_4.mp3"},
      {"boss 5", [] { Global::playMonsterEffect(5, true); }, "tone/monster_24.mp3"},
      {"boss 8", [] { Global::playMonsterEffect(8, true); }, "tone/monster_17.mp3"},
      {"boss 9", [] { Global::playMonsterEffect(9, true); }, nullptr},
      {"boss 0", [] { Global::playMonsterEffect(0, true); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls pile up in the recorder, so it is emptied for each case; the comparison below then
    // demands exactly one call.
    fx.audio().clearCalls();
    c.play();
    if (c.sound) {
      EXPECT_EQ(fx.audio().calls(), std::vector<std::string>{std::string("playEffect ") + c.sound});
    } else {
      EXPECT_TRUE(fx.audio().calls().empty());
    }
  }
}

TEST_F(GlobalDisplayTest, HandPointersStandWhereTheTutorialPointsThem) {
  Sprite* hand = Global::handMove(parent, 300, 200, 5, 40);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(parent->childWithTag(40), hand);
  EXPECT_FLOAT_EQ(hand->getScale(), 0);
  EXPECT_FLOAT_EQ(hand->getRotation(), 340);
  fx.step(51);  // 0.797 s: grown in, bobbed (almost) 20 up
  EXPECT_NEAR(hand->getScale(), 1, 0.01);
  EXPECT_NEAR(hand->getPositionY(), 220, 0.5);

  Sprite* hand2 = Global::handMove2(parent, 300, 200, 5, 41);
  ASSERT_NE(hand2, nullptr);
  EXPECT_EQ(parent->childWithTag(41), hand2);
  // The second pointer stands at an offset from the point passed in: 300 - 15 and 200 + 8.
  EXPECT_EQ(hand2->getPosition(), Vec2(285, 208));
  // The glow is a sibling of the hand, not its child. Its tag is the hand's times ten, 41 * 10 =
  // 410, and its z-order is one below the 5 passed in, so it is drawn behind.
  Node* glow = parent->childWithTag(410);
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->getPosition(), Vec2(270, 228));
  EXPECT_EQ(glow->getZOrder(), 4);
}

// Adds the files the bubble needs. The base constructor has already run, so fx can name the
// resource root to write into. The 200 x 100 image fixes the bubble size checked later; the fonts
// describe no glyphs, as the tests compare strings and file names, not drawn text.
class DialogScaleTest : public GlobalDisplayTest {
 protected:
  DialogScaleTest() {
    const std::string res = fx.resourceRoot();
    engine::formats::writePng(res + "v3/guide_dia1.png", engine::formats::Image(200, 100));
    for (const char* face : {"newGuide", "showHail"}) {
      engine::formats::BitmapFontDesc font;
      font.face = face;
      font.lineHeight = 20;
      font.base = 16;
      font.scaleW = font.scaleH = 16;
      font.pages = {std::string(face) + ".png"};
      engine::formats::writePng(res + "fnt/" + face + ".png", engine::formats::Image(16, 16));
      engine::formats::writeFnt(res + "fnt/" + face + ".fnt", font);
    }
  }
};

// Text 16 takes the showHail font and the other texts tried take newGuide. The flip moves the
// label from x = 85 to 110 and turns the slide from 120 px left to 120 px right; the 20 px drop is
// the same for both.
TEST_F(DialogScaleTest, FontAndPlaceByTextAndFlip) {
  struct Case {
    int text;
    bool flip;
    const char* font;
    Vec2 labelAt;
    float slideX;
  } cases[] = {
      {16, false, "fnt/showHail.fnt", Vec2(85, 42), -120},
      {16, true, "fnt/showHail.fnt", Vec2(110, 42), 120},
      {0, false, "fnt/newGuide.fnt", Vec2(85, 42), -120},
      {15, true, "fnt/newGuide.fnt", Vec2(110, 42), 120},
  };
  for (const Case& c : cases) {
    // Text number and flip in one trace number: 161 is text 16 flipped.
    SCOPED_TRACE(c.text * 10 + c.flip);
    parent->removeAllChildren();
    Sprite* bubble = Global::dialogScale(parent, 400, 300, 7, 6668, c.text, c.flip);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(parent->childWithTag(6668), bubble);
    EXPECT_EQ(bubble->isFlippedX(), c.flip);
    EXPECT_EQ(bubble->getContentSize(), engine::Size(200, 100));
    ASSERT_EQ(bubble->getChildrenCount(), 1u);
    auto* label = dynamic_cast<engine::BitmapLabel*>(bubble->getChildren()[0].get());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getFont(), nullptr);
    EXPECT_EQ(label->getFont()->file(), c.font);
    EXPECT_EQ(label->getPosition(), c.labelAt);
    // The returned string is a heap copy owned by the caller, hence the free after the comparison.
    char* text = Global::getGuidName(c.text);
    EXPECT_EQ(label->getString(), text);
    std::free(text);
    EXPECT_FLOAT_EQ(bubble->getScale(), 0);
    fx.step(33);  // past 0.5 s
    EXPECT_FLOAT_EQ(bubble->getScale(), 1);
    EXPECT_NEAR(bubble->getPositionX(), 400 + c.slideX, 1e-3);
    EXPECT_NEAR(bubble->getPositionY(), 280, 1e-3);
  }
}

}  // namespace
