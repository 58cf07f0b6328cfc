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

constexpr Rgba kRed{220, 40, 40, 255}, kGreen{40, 220, 40, 255}, kBlue{40, 40, 220, 255}, kWhite{240, 240, 240, 255};

// 64 × 64, one colour per quarter (as seen: red top-left, green top-right,
// blue bottom-left, white bottom-right).
Texture* quarters() {
  return testing_sdl::makeTexture(
      64, 64,
      [](int x, int y) {
        if (y < 32) return x < 32 ? kRed : kGreen;
        return x < 32 ? kBlue : kWhite;
      },
      "quarters");
}

// Texel of `quarters` at a sprite-local point (y up), or nullopt near an
// edge between quarters or outside.
std::optional<Rgba> quarterAt(Vec2 local, float margin, bool flipX = false) {
  float ix = flipX ? 64 - local.x : local.x, iy = 64 - local.y;
  auto nearLine = [&](float v) {
    return std::fabs(v) < margin || std::fabs(v - 32) < margin || std::fabs(v - 64) < margin;
  };
  if (nearLine(ix) || nearLine(iy)) return std::nullopt;
  if (iy < 32) return ix < 32 ? kRed : kGreen;
  return ix < 32 ? kBlue : kWhite;
}

enum class Where { Out, Edge, In };

// Where a local point lies in a w × h box, with an undecided band of
// `margin` around the border.
Where inBox(Vec2 p, float w, float h, float margin) {
  if (p.x < -margin || p.y < -margin || p.x > w + margin || p.y > h + margin) return Where::Out;
  if (p.x < margin || p.y < margin || p.x > w - margin || p.y > h - margin) return Where::Edge;
  return Where::In;
}

// A node that clips its subtree to its own box (in world design points).
class ClipNode : public Node {
 public:
  void visit(DrawList& list, const AffineTransform& parentToWorld) override {
    if (!isVisible()) return;
    const AffineTransform world = parentToWorld * nodeToParentTransform();
    list.pushClip(world.apply(Rect(0, 0, getContentSize().width, getContentSize().height)));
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
    Node::visit(list, AffineTransform::identity());
    list.endTarget();
  }

 private:
  RefPtr<Texture> target_;
};

class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Director::reset();
    useOutput(800, 480);
    scene = Scene::create();
  }
  void TearDown() override {
    scene.reset();
    Director::reset();
    backend.reset();
    AutoreleasePool::current().drain();
  }
  void useOutput(int w, int h) {
    backend = SdlRenderBackend::createHeadless(w, h);
    ASSERT_TRUE(backend);
    Director::instance().setBackend(backend.get());
  }
  Image frame() {
    Director& d = Director::instance();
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
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    Vec2 l = turned->toLocal(p);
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
    switch (inBox(p, 800, 480, m)) {
      case Where::Out:
        return Rgba(0, 0, 0, 255);
      case Where::Edge:
        return std::nullopt;
      case Where::In:
        break;
    }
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
  Sprite* big = quarterSprite({400, 240});
  big->setScale(3);
  scene->addChild(big);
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
        base = *t;
        break;
      }
      case Where::Out:
        break;
    }
    if (std::fabs(p.x - 400) < 1) return std::nullopt;
    if (p.x < 400) base = over({0, 0, 0, 128}, base);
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
  scene->addChild(into);
  Sprite* shown = Sprite::createWithTexture(rt);
  shown->setFlippedY(true);  // the image is stored bottom-up
  shown->setPosition(400, 240);
  shown->setScale(2);
  scene->addChild(shown);

  Image img = frame();
  // The texture itself: its first rows are the bottom of the picture.
  Image stored{128, 64, rt->pixels()};
  EXPECT_EQ(stored.at(5, 5), yellow);
  EXPECT_EQ(stored.at(5, 60).a, 0);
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
  page.fillRect(10, 0, 6, 12, {0, 255, 0, 255});
  ASSERT_TRUE(formats::writePng(dir + "/fnt/golden.png", page));
  formats::BitmapFontDesc f;
  f.face = "golden";
  f.size = f.lineHeight = 16;
  f.base = 12;
  f.scaleW = 32;
  f.scaleH = 16;
  f.pages = {"golden.png"};
  f.chars = {{'A', 0, 0, 8, 12, 0, 2, 10, 0}, {'B', 10, 0, 6, 12, 0, 2, 8, 0}};
  ASSERT_TRUE(formats::writeFnt(dir + "/fnt/golden.fnt", f));
  FileUtils::instance().setResourceRoot(dir);

  const Rgba bg{20, 20, 20, 255};
  scene->addChild(ColorLayer::create(bg));
  BitmapLabel* label = BitmapLabel::create("AB\nBA", "fnt/golden.fnt");
  ASSERT_EQ(label->getChildrenCount(), 4u);
  label->setPosition(400, 240);
  label->setScale(4);
  label->setColor({255, 255, 128});
  scene->addChild(label);

  Image img = frame();
  EXPECT_TRUE(testing_sdl::matches(img, [&](int x, int y) -> std::optional<Rgba> {
    const Vec2 p = designAt(x, y);
    for (const auto& child : label->getChildren()) {
      auto* glyph = static_cast<Sprite*>(child.get());
      const Size s = glyph->getContentSize();
      switch (inBox(glyph->toLocal(p), s.width, s.height, 0.3f)) {
        case Where::Edge:
          return std::nullopt;
        case Where::In:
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
    if (inBox(l, size.width, size.height, 0) != Where::In) return bg;
    const int tx = static_cast<int>(l.x), ty = static_cast<int>(size.height - l.y);
    const uint8_t a = glyphs->pixels()[(static_cast<std::size_t>(ty) * glyphs->pixelsWide() + tx) * 4 + 3];
    if (a > 128) ++inked;
    return over(Rgba(ink, a), bg);
  }));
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

}  // namespace
}  // namespace engine
