// Golden frames: small 800 × 480 scenes run through the director and the
// software renderer, compared with the picture each test works out itself
// from the nodes' transforms. Pixels on shape edges are not compared.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/director/director.h"
#include "engine/effects/progress_timer.h"
#include "engine/formats/bmfont.h"
#include "engine/formats/image.h"
#include "engine/platform/file_utils.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/scene/sprite.h"
#include "engine/sdl/sdl_render_backend.h"
#include "engine/text/bitmap_label.h"
#include "engine/text/truetype_label.h"
#include "tests/engine/sdl/image_check.h"

namespace engine {
namespace {

using testing_sdl::Image;
using testing_sdl::over;
using testing_sdl::tint;

// No colour channel is 0 or 255, so clamping at either end cannot hide a wrong tint or blend.
constexpr Rgba kRed{220, 40, 40, 255}, kGreen{40, 220, 40, 255}, kBlue{40, 40, 220, 255}, kWhite{240, 240, 240, 255};

// 64 × 64, one colour per quarter (as seen: red top-left, green top-right,
// blue bottom-left, white bottom-right).
Texture* quarters() {
  return testing_sdl::makeTexture(
      64, 64,
      [](int x, int y) {
        // Image rows count down from the top, so y below 32 is the upper half. Sprite-local y runs
        // the other way, which quarterAt has to turn round.
        if (y < 32) return x < 32 ? kRed : kGreen;
        return x < 32 ? kBlue : kWhite;
      },
      "quarters");
}

// Texel of `quarters` at a sprite-local point (y up), or nullopt near an
// edge between quarters or outside.
std::optional<Rgba> quarterAt(Vec2 local, float margin, bool flipX = false) {
  // Goes from local to image coordinates. The local point (10, 50) becomes (10, 14) and is red;
  // with flipX it becomes (54, 14) and is green.
  float ix = flipX ? 64 - local.x : local.x, iy = 64 - local.y;
  // The lines at 0, 32 and 64 are the borders and the seams between quarters, where filtering can
  // mix two colours.
  auto nearLine = [&](float v) {
    return std::fabs(v) < margin || std::fabs(v - 32) < margin || std::fabs(v - 64) < margin;
  };
  if (nearLine(ix) || nearLine(iy)) return std::nullopt;
  if (iy < 32) return ix < 32 ? kRed : kGreen;
  return ix < 32 ? kBlue : kWhite;
}

// Edge means the expected picture makes no statement, so the pixel is left out of the comparison.
enum class Where { Out, Edge, In };

// Where a local point lies in a w × h box, with an undecided band of
// `margin` around the border.
Where inBox(Vec2 p, float w, float h, float margin) {
  // Out is tested first, so a point far off on one axis is Out even if it lies on the border of
  // the other. In a 64-wide box with margin 1, x = -2 is Out, 0.5 is Edge and 30 is In. With
  // margin 0 there is no Edge at all.
  if (p.x < -margin || p.y < -margin || p.x > w + margin || p.y > h + margin) return Where::Out;
  if (p.x < margin || p.y < margin || p.x > w - margin || p.y > h - margin) return Where::Edge;
  return Where::In;
}

// A node that clips its subtree to its own box (in world design points).
class ClipNode : public Node {
 public:
  void visit(DrawList& list, const AffineTransform& parentToWorld) override {
    // Leaves before the push, so each pushClip has its popClip.
    if (!isVisible()) return;
    const AffineTransform world = parentToWorld * nodeToParentTransform();
    list.pushClip(world.apply(Rect(0, 0, getContentSize().width, getContentSize().height)));
    // Passes on the parent's transform and not `world`: Node::visit takes the same argument as
    // this method and adds the node's own transform itself.
    Node::visit(list, parentToWorld);
    list.popClip();
  }
};

// Draws its children into a render texture instead of the screen.
class TargetNode : public Node {
 public:
  explicit TargetNode(Texture* t) : target_(t) {}
  void visit(DrawList& list, const AffineTransform& parentToWorld) override {
    list.beginTarget(target_, true, Rgba(0, 0, 0, 0));
    // Identity makes the children's positions the target's own points, wherever this node stands
    // in the scene.
    Node::visit(list, AffineTransform::identity());
    list.endTarget();
  }

 private:
  // Holds a reference, so the texture lives as long as the node that draws into it.
  RefPtr<Texture> target_;
};

class GoldenTest : public ::testing::Test {
 protected:
  // The director is reset before useOutput, which hands it the new backend; the other way round
  // the reset would hit a director that is already set up.
  void SetUp() override {
    Director::reset();
    useOutput(800, 480);
    scene = Scene::create();
  }
  // The order matters: the scene and the director let go first, because the director has only a
  // raw pointer to the backend. Draining the pool last releases the autoreleased nodes of this
  // test, so they do not pile up into the next.
  void TearDown() override {
    scene.reset();
    Director::reset();
    backend.reset();
    AutoreleasePool::current().drain();
  }
  // A test may call this again for another size. The assignment destroys the old backend, so the
  // director must be given the new pointer before anything is drawn.
  void useOutput(int w, int h) {
    backend = SdlRenderBackend::createHeadless(w, h);
    ASSERT_TRUE(backend);
    Director::instance().setBackend(backend.get());
  }
  Image frame() {
    Director& d = Director::instance();
    // The scene is started on the first call only. The step has zero time, so nothing moves
    // between building the scene and reading its pixels.
    if (!d.runningScene()) d.runWithScene(scene);
    d.stepFrame(0);
    Image img;
    img.px = backend->readPixels(&img.w, &img.h);
    // QV_GOLDEN_DIR=/some/dir keeps the frames for a look.
    if (const char* dir = std::getenv("QV_GOLDEN_DIR"))
      backend->screenshot(std::string(dir) + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                          ".png");
    return img;
  }
  // The design point at the centre of a pixel.
  Vec2 designAt(int x, int y) const {
    // Pixel 0 covers 0 to 1, so its centre is at 0.5. Asking at the corner would shift the
    // expected picture by half a pixel.
    return backend->view().toDesign(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
  }
  Sprite* quarterSprite(Vec2 pos) {
    Sprite* s = Sprite::createWithTexture(quarters());
    s->setPosition(pos);
    return s;
  }

  std::unique_ptr<SdlRenderBackend> backend;
  RefPtr<Scene> scene;
};

TEST_F(GoldenTest, TintedRotatedSprite) {
  const Rgba bg{30, 60, 90, 255};
  scene->addChild(ColorLayer::create(bg));
  Sprite* turned = quarterSprite({400, 240});
  turned->setRotation(30);
  turned->setScale(2);
  turned->setColor({255, 160, 80});
  scene->addChild(turned);
  Sprite* ghost = quarterSprite({120, 360});  // a plain copy, mirrored, half transparent
  ghost->setFlippedX(true);
  ghost->setOpacity(128);
  scene->addChild(ghost);

  Image img = frame();
  // The turned sprite's half diagonal is about 90.5, so it stays between x 309 and 491, while the
  // ghost ends at 152. They never overlap, and the order of the two checks is free.
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    Vec2 l = turned->toLocal(p);
    // The margin is in sprite units; at scale 2, 0.75 of them are 1.5 design points.
    switch (inBox(l, 64, 64, 0.75f)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In: {
        auto t = quarterAt(l, 0.75f);
        return t ? std::optional<Rgba>(tint(*t, {255, 160, 80, 255})) : std::nullopt;
      }
      case Where::Out:
        break;
    }
    l = ghost->toLocal(p);
    switch (inBox(l, 64, 64, 1)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In: {
        auto t = quarterAt(l, 1, true);
        // The opacity enters as alpha 128 in the tint, and the result is then laid over the
        // background.
        return t ? std::optional<Rgba>(over(tint(*t, {255, 255, 255, 128}), bg)) : std::nullopt;
      }
      case Where::Out:
        break;
    }
    return bg;
  }));
}

TEST_F(GoldenTest, ClippedChildrenOnALetterboxedWindow) {
  // 1000 × 720: scale 1.25, bars of 60 pixels above and below.
  useOutput(1000, 720);
  const Rgba bg{200, 200, 200, 255}, green{0, 128, 0, 255};
  scene->addChild(ColorLayer::create(bg));
  auto* clip = makeAutoreleased<ClipNode>();
  clip->setPosition(100, 100);
  clip->setContentSize(Size(300, 200));
  scene->addChild(clip);
  // Twice the clip box in each direction, so a clip that fails shows as green outside the box.
  clip->addChild(ColorLayer::create(green, 600, 400));
  Sprite* corner = quarterSprite({300, 200});  // in clip space; crosses the top-right corner
  corner->setRotation(45);
  corner->setScale(2);
  clip->addChild(corner);

  Image img = frame();
  ASSERT_EQ(backend->view().viewport(), Rect(0, 60, 1000, 600));
  const float m = 1.0f;  // design points
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    // Works from the outside in: bars, clip box, sprite, then the green layer. Each later check
    // relies on the earlier ones having said In.
    switch (inBox(p, 800, 480, m)) {
      case Where::Out:
        return Rgba(0, 0, 0, 255);
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        break;
    }
    // The clip node is neither turned nor scaled, so taking off its position is enough to reach
    // its local points.
    switch (inBox(p - Vec2(100, 100), 300, 200, m)) {
      case Where::Out:
        return bg;
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        break;
    }
    const Vec2 l = corner->toLocal(p);
    switch (inBox(l, 64, 64, m / 2)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        return quarterAt(l, m / 2);
      case Where::Out:
        break;
    }
    return green;
  }));
}

TEST_F(GoldenTest, HalfTransparentColourLayers) {
  const Rgba white{255, 255, 255, 255};
  scene->addChild(ColorLayer::create(white));
  // 192 points wide around x = 400, so the mask's right edge runs through its middle and covers
  // only its left half.
  Sprite* big = quarterSprite({400, 240});
  big->setScale(3);
  scene->addChild(big);
  // An opaque colour made half transparent by setOpacity, while the pink layer has its alpha in
  // the colour itself. Both ways must blend alike.
  ColorLayer* mask = ColorLayer::create(Rgba(0, 0, 0, 255), 400, 480);
  mask->setOpacity(128);
  scene->addChild(mask);
  ColorLayer* pink = ColorLayer::create(Rgba(255, 0, 0, 128), 200, 100);
  pink->setPosition(500, 300);
  scene->addChild(pink);

  Image img = frame();
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    Rgba base = white;
    const Vec2 l = big->toLocal(p);
    switch (inBox(l, 64, 64, 0.5f)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In: {
        auto t = quarterAt(l, 0.5f);
        if (!t) return std::nullopt;
        // From here `base` gathers the layers in drawing order: sprite or white, then mask, then
        // pink. Blending is not commutative, so the steps must follow the order of the addChild
        // calls.
        base = *t;
        break;
      }
      case Where::Out:
        break;
    }
    // The mask is as high as the screen, so only its edge at x = 400 is left undecided.
    if (std::fabs(p.x - 400) < 1) return std::nullopt;
    if (p.x < 400) base = over({0, 0, 0, 128}, base);
    // A colour layer's position is its lower left corner, whereas a sprite's is its centre, so no
    // half size is taken off here.
    switch (inBox(p - Vec2(500, 300), 200, 100, 1)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        base = over({255, 0, 0, 128}, base);
        break;
      case Where::Out:
        break;
    }
    return base;
  }));
}

TEST_F(GoldenTest, RenderTargetShownThroughAFlippedSprite) {
  const Rgba bg{50, 50, 50, 255}, yellow{255, 255, 0, 255};
  scene->addChild(ColorLayer::create(bg));
  RefPtr<Texture> rt = Texture::createPlaceholder(128, 64, "rt");
  auto* into = makeAutoreleased<TargetNode>(rt.get());
  into->addChild(ColorLayer::create(yellow, 20, 10));
  into->addChild(quarterSprite({64, 32}));
  // Added before the sprite that shows the texture, so the target is filled before it is sampled
  // in the same frame.
  scene->addChild(into);
  Sprite* shown = Sprite::createWithTexture(rt);
  shown->setFlippedY(true);  // the image is stored bottom-up
  shown->setPosition(400, 240);
  shown->setScale(2);
  scene->addChild(shown);

  Image img = frame();
  // The texture itself: its first rows are the bottom of the picture.
  Image stored{128, 64, rt->pixels()};
  // Row 5 is about 5.5 points above the target's bottom, inside the 10-point yellow layer. Row 60
  // in the same column lies above it, where nothing was drawn and the alpha stays 0.
  EXPECT_EQ(stored.at(5, 5), yellow);
  EXPECT_EQ(stored.at(5, 60).a, 0);
  // Column 40 is 8 points into the quarter sprite and row 60 is near its top, hence the red
  // quarter.
  EXPECT_EQ(stored.at(40, 60), kRed);

  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 l = shown->toLocal(designAt(x, y));
    switch (inBox(l, 128, 64, 0.5f)) {
      case Where::Edge:
        return std::nullopt;
      case Where::Out:
        return bg;
      case Where::In:
        break;
    }
    // Sprite-local points are the target's own points again.
    switch (inBox(l - Vec2(32, 0), 64, 64, 0.5f)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        // The sprite is centred at (64, 32), so it covers x 32 to 96 at full height; taking off 32
        // gives its own local point.
        return quarterAt(l - Vec2(32, 0), 0.5f);
      case Where::Out:
        break;
    }
    switch (inBox(l, 20, 10, 0.5f)) {
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        return yellow;
      case Where::Out:
        // The target is transparent here, so the background shows through.
        return bg;
    }
    return std::nullopt;
  }));
}

TEST_F(GoldenTest, BitmapLabel) {
  // A font of two glyphs: 'A' a red 8 × 12 cell, 'B' a green 6 × 12 one.
  char dirTemplate[] = "/tmp/qv_fntXXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const std::string dir = dirTemplate;
  std::filesystem::create_directories(dir + "/fnt");
  formats::Image page(32, 16);
  page.fillRect(0, 0, 8, 12, {255, 0, 0, 255});
  // Starts two pixels after the red cell, so filtering at a glyph's edge does not pick up the
  // other glyph's colour.
  page.fillRect(10, 0, 6, 12, {0, 255, 0, 255});
  ASSERT_TRUE(formats::writePng(dir + "/fnt/golden.png", page));
  formats::BitmapFontDesc f;
  f.face = "golden";
  f.size = f.lineHeight = 16;
  f.base = 12;
  f.scaleW = 32;
  f.scaleH = 16;
  f.pages = {"golden.png"};
  // The cells repeat the two filled rectangles of the page: 'A' at x 0 and 8 wide, 'B' at x 10 and
  // 6 wide.
  f.chars = {{'A', 0, 0, 8, 12, 0, 2, 10, 0}, {'B', 10, 0, 6, 12, 0, 2, 8, 0}};
  ASSERT_TRUE(formats::writeFnt(dir + "/fnt/golden.fnt", f));
  // Must come before the label is created, because the font is named relative to the resource
  // root.
  FileUtils::instance().setResourceRoot(dir);

  const Rgba bg{20, 20, 20, 255};
  scene->addChild(ColorLayer::create(bg));
  BitmapLabel* label = BitmapLabel::create("AB\nBA", "fnt/golden.fnt");
  // Four letters give four glyph sprites; the line break gets none.
  ASSERT_EQ(label->getChildrenCount(), 4u);
  label->setPosition(400, 240);
  label->setScale(4);
  label->setColor({255, 255, 128});
  scene->addChild(label);

  Image img = frame();
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    // The glyphs' places are taken from the label's children, so this compares the drawing only;
    // the layout is checked separately below.
    for (const auto& child : label->getChildren()) {
      auto* glyph = static_cast<Sprite*>(child.get());
      const Size s = glyph->getContentSize();
      switch (inBox(glyph->toLocal(p), s.width, s.height, 0.3f)) {
        case Where::Edge:
          return std::nullopt;
        case Where::In:
          // 'A' starts at x 0 of the page and 'B' at 10, so the left edge tells which glyph this
          // is.
          return tint(glyph->getTextureRect().minX() < 8 ? Rgba(255, 0, 0, 255) : Rgba(0, 255, 0, 255),
                      {255, 255, 128, 255});
        case Where::Out:
          break;
      }
    }
    return bg;
  }));
  // Line one reads A then B; line two B then A.
  const Vec2 firstA = label->getChildren()[0]->toWorld(Vec2(4, 6));
  const Vec2 secondA = label->getChildren()[3]->toWorld(Vec2(4, 6));
  EXPECT_LT(firstA.x, 400);
  EXPECT_GT(firstA.y, 240);
  EXPECT_GT(secondA.x, 400);
  EXPECT_LT(secondA.y, 240);

  // Empties the cache and drops the changed root before the folder goes, so later tests do not
  // meet textures or paths from it.
  TextureCache::instance().removeAll();
  FileUtils::reset();
  std::filesystem::remove_all(dir);
}

TEST_F(GoldenTest, TrueTypeLabel) {
  const Rgba bg{255, 255, 255, 255};
  const Rgb ink{2, 2, 131};
  scene->addChild(ColorLayer::create(bg));
  TrueTypeLabel* label = TrueTypeLabel::create("防御 Defence", "", 32);
  const Size size = label->getContentSize();
  // Whole-pixel placement, so texels land on pixels.
  label->setPosition(400 + std::fmod(size.width, 2.0f) / 2, 240 + std::fmod(size.height, 2.0f) / 2);
  label->setColor(ink);
  scene->addChild(label);
  RefPtr<Texture> glyphs = label->getTexture();

  Image img = frame();
  int inked = 0;
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 l = label->toLocal(designAt(x, y));
    // With margin 0 inBox never says Edge, so each pixel is compared; that works only because the
    // label is unscaled and on whole pixels.
    if (inBox(l, size.width, size.height, 0) != Where::In) return bg;
    // Texture rows run from the top, so y is turned round: in a label 40 high, local y 39.5 is row
    // 0.
    const int tx = static_cast<int>(l.x), ty = static_cast<int>(size.height - l.y);
    // Four bytes a pixel, the fourth being alpha, which serves as the coverage of the ink.
    const uint8_t a = glyphs->pixels()[(static_cast<std::size_t>(ty) * glyphs->pixelsWide() + tx) * 4 + 3];
    if (a > 128) ++inked;
    return over(Rgba(ink, a), bg);
  }));
  // Without this an empty glyph texture would pass, because zero alpha everywhere gives the plain
  // background on both sides.
  EXPECT_GT(inked, 200);
}

// A picture blown up far past the screen (the lesson spotlight is one) is
// cut down before SDL draws it; every texel left must land where it landed
// uncut. A 16 × 16 checker of single texels, sampled nearest, shows a shift
// of any texel edge of a copy; the quarters, sampled linearly, check the
// edges of a copy and of turned geometry (whose rasteriser samples texels
// half a texel apart from the copy's).
TEST_F(GoldenTest, SpritesFarPastTheScreenKeepWhereTheirTexelsLand) {
  const Rgba bg{30, 60, 90, 255}, dark{20, 20, 20, 255}, light{230, 200, 60, 255};
  struct Case {
    const char* name;
    float rotation;
    bool flipX;
    bool checker;  // else the quarters, sampled linearly
  };
  const Case cases[] = {
      {"plain copy", 0, false, true},
      {"mirrored copy", 0, true, true},
      {"linear copy", 0, false, false},
      {"turned (geometry)", 10, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Director::reset();
    useOutput(800, 480);
    scene = Scene::create();
    scene->addChild(ColorLayer::create(bg));
    const int side = c.checker ? 16 : 64;
    Texture* tex = c.checker ? testing_sdl::makeTexture(
                                   16, 16, [&](int x, int y) { return (x + y) % 2 ? light : dark; }, "checker")
                             : quarters();
    tex->setAntiAlias(!c.checker);
    Sprite* big = Sprite::createWithTexture(tex);
    big->setPosition(400.3f, 240.6f);
    big->setScale(960.0f / static_cast<float>(side));  // 960 pixels: past every side
    big->setRotation(c.rotation);
    big->setFlippedX(c.flipX);
    scene->addChild(big);

    Image img = frame();
    EXPECT_GT(backend->stats().cut, 0u);
    const float s = static_cast<float>(side);
    // Within 1.5 pixels of a texel edge (SDL takes the corner to a whole
    // pixel), or within a texel of a quarter's edge when sampled linearly.
    const float margin = c.checker ? 1.5f / big->getScale() : 1.0f;
    EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
      Vec2 l = big->toLocal(designAt(x, y));
      if (c.flipX) l.x = s - l.x;
      if (!c.checker) return quarterAt(l, margin);
      const float tx = l.x, ty = s - l.y;
      if (std::fabs(tx - std::round(tx)) < margin || std::fabs(ty - std::round(ty)) < margin) return std::nullopt;
      const int ix = static_cast<int>(std::floor(tx)), iy = static_cast<int>(std::floor(ty));
      if (ix < 0 || iy < 0 || ix >= side || iy >= side) return bg;
      return (ix + iy) % 2 ? light : dark;
    }));
  }
}

// A sprite that did not change since the last frame is drawn as the backend
// worked it out then; any change to it (or to its texture) is worked out
// again, and the picture is the one a backend seeing it for the first time
// draws.
TEST_F(GoldenTest, UnchangedSpritesKeepTheirCopiesChangedOnesAreWorkedOutAgain) {
  const Rgba bg{30, 60, 90, 255};
  scene->addChild(ColorLayer::create(bg));
  std::vector<RefPtr<Texture>> textures;
  std::vector<Sprite*> sprites;
  const Vec2 places[3] = {{200, 240}, {500, 200}, {790, 470}};  // the last one reaches past the screen
  for (const Vec2& at : places) {
    textures.emplace_back(quarters());
    Sprite* s = Sprite::createWithTexture(textures.back().get());
    s->setPosition(at);
    scene->addChild(s);
    sprites.push_back(s);
  }
  frame();
  backend->resetStats();
  frame();
  EXPECT_EQ(backend->stats().kept, 3u);

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"moved", [&] { sprites[0]->setPosition(210.5f, 250); }},
      {"tinted",
       [&] {
         sprites[0]->setColor({255, 128, 0});
       }},
      {"half transparent", [&] { sprites[0]->setOpacity(128); }},
      {"hidden by opacity", [&] { sprites[0]->setOpacity(0); }},
      {"shown again, scaled",
       [&] {
         sprites[0]->setOpacity(255);
         sprites[0]->setScale(2);
       }},
      {"another part of its texture", [&] { sprites[0]->setTextureRect(Rect(16, 16, 32, 32)); }},
      {"mirrored", [&] { sprites[0]->setFlippedX(true); }},
      {"its texture's pixels replaced",
       [&] {
         std::vector<uint8_t> px(64u * 64u * 4u, 200);
         textures[0]->setPixels(64, 64, std::move(px));
       }},
      {"parent moved",
       [&] {
         auto* holder = Node::create();
         RefPtr<Sprite> keep(sprites[0]);
         sprites[0]->removeFromParent();
         holder->addChild(sprites[0]);
         holder->setPosition(15, -20);
         scene->addChild(holder);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    backend->resetStats();
    const Image kept = frame();
    EXPECT_EQ(backend->stats().kept, 2u) << "the other two stay as they were";
    // A backend of its own sees every quad for the first time.
    std::unique_ptr<SdlRenderBackend> fresh = SdlRenderBackend::createHeadless(800, 480);
    Director::instance().setBackend(fresh.get());
    Director::instance().stepFrame(0);
    Image first;
    first.px = fresh->readPixels(&first.w, &first.h);
    EXPECT_EQ(fresh->stats().kept, 0u);
    Director::instance().setBackend(backend.get());
    EXPECT_TRUE(kept.px == first.px);
    frame();  // the changed sprite is kept again from here
  }
}

// --- frames kept from frame to frame --------------------------------------

// What the scene of the keeping test shows, enough to build it again from
// nothing: sprites in a holder that clips them to its box.
struct SpriteLook {
  Vec2 pos;
  float scale = 1, rotation = 0;
  Rgb color = Rgb::white();
  uint8_t opacity = 255;
  bool visible = true;
  int z = 0;
  Rect rect{0, 0, 64, 64};
};
struct SceneLook {
  std::vector<SpriteLook> sprites;
  Vec2 holderPos;
  float holderScale = 1, holderRotation = 0;
  Size clip{800, 480};
};

struct Built {
  RefPtr<Node> root;
  ClipNode* holder = nullptr;
  std::vector<Sprite*> sprites;  // in the order of the look
};

// The scene as the look says, made from scratch: no node has drawn before.
Built build(const SceneLook& look, Texture* tex, Texture* markerTex) {
  Built b;
  b.root = Node::create();
  b.root->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
  // Never changed: it stays kept through every case.
  Sprite* marker = Sprite::createWithTexture(markerTex);
  marker->setPosition(700, 60);
  b.root->addChild(marker);
  auto* holder = new ClipNode();
  holder->autorelease();
  holder->setContentSize(look.clip);
  holder->setPosition(look.holderPos);
  holder->setScale(look.holderScale);
  holder->setRotation(look.holderRotation);
  b.root->addChild(holder);
  b.holder = holder;
  for (const SpriteLook& s : look.sprites) {
    Sprite* sp = Sprite::createWithTexture(tex);
    sp->setTextureRect(s.rect);
    sp->setPosition(s.pos);
    sp->setScale(s.scale);
    sp->setRotation(s.rotation);
    sp->setColor(s.color);
    sp->setOpacity(s.opacity);
    sp->setVisible(s.visible);
    holder->addChild(sp, s.z);
    b.sprites.push_back(sp);
  }
  return b;
}

// The same pixels in a texture of its own: a backend that uploads it leaves
// the original's upload alone (a texture holds one backend's upload at a
// time, and the live scene's must stay kept).
Texture* twin(Texture* t) {
  Texture* copy = Texture::createFromPixels(t->pixelsWide(), t->pixelsHigh(), t->pixels(), t->key());
  copy->setAntiAlias(t->isAntiAlias());
  return copy;
}

// A backend of its own draws `root`, never drawn before, once.
Image drawnFresh(Node* root) {
  std::unique_ptr<SdlRenderBackend> fresh = SdlRenderBackend::createHeadless(800, 480);
  DrawList list;
  root->visit(list, AffineTransform::identity());
  fresh->render(list, Size(800, 480));
  Image img;
  img.px = fresh->readPixels(&img.w, &img.h);
  return img;
}

// Share of pixels that differ, for the failure message.
std::string differing(const Image& a, const Image& b) {
  if (a.px.size() != b.px.size()) return "sizes differ";
  std::size_t n = 0;
  for (std::size_t i = 0; i < a.px.size(); i += 4)
    n += a.px[i] != b.px[i] || a.px[i + 1] != b.px[i + 1] || a.px[i + 2] != b.px[i + 2];
  return std::to_string(n) + " pixels differ";
}

// Every kind of change to a scene that keeps its quads from frame to frame:
// the frame that follows the change, and the one after it (drawn from what
// was kept again), show exactly what the same scene built from nothing
// shows, drawn by a backend seeing it for the first time.
TEST_F(GoldenTest, EveryChangeToAKeptSceneShowsAsInASceneDrawnFresh) {
  RefPtr<Texture> tex = quarters();
  RefPtr<Texture> markerTex = quarters();
  SceneLook look;
  look.sprites = {
      {{200, 240}}, {{240, 260}}, {{500, 200}}, {{790, 470}}};  // 0 and 1 overlap; 3 reaches past the screen
  Built live = build(look, tex.get(), markerTex.get());
  scene->addChild(live.root.get());
  frame();
  frame();
  backend->resetStats();
  frame();
  ASSERT_EQ(backend->stats().kept, 5u) << "every sprite is kept while nothing changes";

  Sprite* added = nullptr;
  struct Case {
    const char* name;
    std::function<void()> change;  // to the live scene and to the look alike
  };
  const Case cases[] = {
      {"moved",
       [&] {
         look.sprites[0].pos = {210.5f, 250};
         live.sprites[0]->setPosition(210.5f, 250);
       }},
      {"scaled",
       [&] {
         look.sprites[0].scale = 1.5f;
         live.sprites[0]->setScale(1.5f);
       }},
      {"turned",
       [&] {
         look.sprites[2].rotation = 30;
         live.sprites[2]->setRotation(30);
       }},
      {"turned back",
       [&] {
         look.sprites[2].rotation = 0;
         live.sprites[2]->setRotation(0);
       }},
      {"tinted",
       [&] {
         look.sprites[1].color = {255, 128, 0};
         live.sprites[1]->setColor({255, 128, 0});
       }},
      {"half transparent",
       [&] {
         look.sprites[1].opacity = 128;
         live.sprites[1]->setOpacity(128);
       }},
      {"another part of its texture",
       [&] {
         look.sprites[2].rect = Rect(16, 16, 32, 32);
         live.sprites[2]->setTextureRect(Rect(16, 16, 32, 32));
       }},
      {"hidden",
       [&] {
         look.sprites[0].visible = false;
         live.sprites[0]->setVisible(false);
       }},
      {"shown again",
       [&] {
         look.sprites[0].visible = true;
         live.sprites[0]->setVisible(true);
       }},
      {"put beneath the one it overlaps",
       [&] {
         look.sprites[1].z = -1;
         live.holder->setChildZ(live.sprites[1], -1);
       }},
      {"parent moved",
       [&] {
         look.holderPos = {15, -20};
         live.holder->setPosition(15, -20);
       }},
      {"parent scaled and turned",
       [&] {
         look.holderScale = 0.75f;
         look.holderRotation = 5;
         live.holder->setScale(0.75f);
         live.holder->setRotation(5);
       }},
      {"parent upright again",
       [&] {
         look.holderScale = 1;
         look.holderRotation = 0;
         live.holder->setScale(1);
         live.holder->setRotation(0);
       }},
      {"clip narrowed",
       [&] {
         look.clip = {420, 480};
         live.holder->setContentSize(look.clip);
       }},
      {"moved while wholly outside the clip",
       [&] {
         look.sprites[2].pos = {520, 200};
         live.sprites[2]->setPosition(520, 200);
       }},
      {"clip widened again",
       [&] {
         look.clip = {800, 480};
         live.holder->setContentSize(look.clip);
       }},
      {"child added",
       [&] {
         look.sprites.push_back({{300, 300}});
         added = Sprite::createWithTexture(tex.get());
         added->setPosition(300, 300);
         live.holder->addChild(added);
         live.sprites.push_back(added);
       }},
      {"child removed",
       [&] {
         look.sprites.erase(look.sprites.begin() + 2);
         live.holder->removeChild(live.sprites[2]);
         live.sprites.erase(live.sprites.begin() + 2);
       }},
      {"texture's pixels replaced",
       [&] {
         std::vector<uint8_t> px(64u * 64u * 4u, 200);
         tex->setPixels(64, 64, std::move(px));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    Built fresh = build(look, twin(tex.get()), twin(markerTex.get()));
    const Image want = drawnFresh(fresh.root.get());
    const Image changed = frame();
    EXPECT_TRUE(changed.px == want.px) << "the frame of the change: " << differing(changed, want);
    backend->resetStats();
    const Image kept = frame();
    EXPECT_TRUE(kept.px == want.px) << "the frame after it: " << differing(kept, want);
    EXPECT_GE(backend->stats().kept, 1u) << "the untouched sprite stays kept";
  }
}

// Draws its one child twice, at two places, in every frame (as an outlined
// label draws its text at each point of the outline).
class TwiceNode : public Node {
 public:
  Vec2 second{150, -40};
  void visit(DrawList& list, const AffineTransform& parentToWorld) override {
    Node::visit(list, parentToWorld);
    Node::visit(list, parentToWorld * AffineTransform::translation(second.x, second.y));
  }
};

// A sprite drawn at two places in one frame shows at both, in that frame and
// the ones after, however it changes in between.
TEST_F(GoldenTest, ASpriteDrawnTwiceInAFrameShowsAtBothPlaces) {
  RefPtr<Texture> tex = quarters();
  auto* twice = new TwiceNode();
  twice->autorelease();
  Sprite* s = Sprite::createWithTexture(tex.get());
  s->setPosition(200, 240);
  twice->addChild(s);
  scene->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
  scene->addChild(twice);
  auto want = [&] {
    RefPtr<Node> root = Node::create();
    root->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
    Texture* picture = twin(tex.get());
    for (Vec2 off : {Vec2(), twice->second}) {
      Sprite* copy = Sprite::createWithTexture(picture);
      copy->setPosition(s->getPosition() + off);
      copy->setColor(s->getColor());
      root->addChild(copy);
    }
    return drawnFresh(root.get());
  };
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const Image img = frame();
    EXPECT_TRUE(img.px == want().px) << differing(img, want());
  }
  s->setColor({255, 128, 0});
  twice->second = {60, 100};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(f);
    const Image img = frame();
    EXPECT_TRUE(img.px == want().px) << differing(img, want());
  }
}

// Draws its sprite (`times` times, in the same place), then lets go of it
// within the same visit (as an outlined label lets go of its text once it
// is drawn).
class DropAfterDrawNode : public Node {
 public:
  RefPtr<Sprite> sprite;
  int times = 1;
  void visit(DrawList& list, const AffineTransform& parentToWorld) override {
    for (int i = 0; sprite && i < times; ++i) sprite->visit(list, parentToWorld);
    sprite = nullptr;
  }
};

// A sprite let go after it was drawn, before the frame reached the backend,
// still shows in that frame (the list holds what it drew, not the sprite).
TEST_F(GoldenTest, ASpriteLetGoOnceDrawnStillShowsInThatFrame) {
  RefPtr<Texture> tex = quarters();
  auto* dropper = new DropAfterDrawNode();
  dropper->autorelease();
  scene->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
  scene->addChild(dropper);
  RefPtr<Node> reference = Node::create();
  reference->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
  Sprite* same = Sprite::createWithTexture(twin(tex.get()));
  same->setPosition(300, 200);
  reference->addChild(same);
  const Image want = drawnFresh(reference.get());
  // Twice each: the second sprite's quad is drawn in a frame where it could
  // be kept from the one before, were it the same sprite.
  for (int f = 0; f < 4; ++f) {
    dropper->times = f < 2 ? 1 : 2;
    SCOPED_TRACE(::testing::Message() << "frame " << f << ", drawn " << dropper->times << " times");
    {
      Sprite* s = Sprite::createWithTexture(tex.get());
      s->setPosition(300, 200);
      dropper->sprite = s;
    }
    AutoreleasePool::current().drain();  // the dropper holds the only reference
    const Image img = frame();
    EXPECT_TRUE(img.px == want.px) << differing(img, want);
  }
}

// A progress bar whose sprite stays as it is while the bar fills and moves:
// each frame shows the bar as it stands, not as the backend drew it before.
TEST_F(GoldenTest, AProgressBarShowsItsFillAsItGrows) {
  RefPtr<Texture> tex = quarters();
  scene->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
  ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(tex.get()));
  bar->setPosition(300, 240);
  scene->addChild(bar);
  auto want = [&] {
    RefPtr<Node> root = Node::create();
    root->addChild(ColorLayer::create(Rgba(30, 60, 90, 255)));
    ProgressTimer* same = ProgressTimer::create(Sprite::createWithTexture(twin(tex.get())));
    same->setPosition(bar->getPosition());
    same->setPercentage(bar->getPercentage());
    root->addChild(same);
    return drawnFresh(root.get());
  };
  struct Step {
    float percent;
    Vec2 at;
  };
  const Step steps[] = {{25, {300, 240}}, {25, {300, 240}}, {50, {300, 240}}, {100, {300, 240}}, {100, {340, 200}}};
  for (const Step& st : steps) {
    SCOPED_TRACE(st.percent);
    bar->setPercentage(st.percent);
    bar->setPosition(st.at);
    const Image img = frame();
    EXPECT_TRUE(img.px == want().px) << differing(img, want());
  }
}

}  // namespace
}  // namespace engine
