// Points, sizes, rectangles and 2D affine transforms in design points.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Provides the value types for 2D layout: points, sizes, boxes and the affine transforms that
// carry them between coordinate spaces. A box is stored as its minimum corner plus a size, and its
// other edges are computed from these on each call. Transforms compose right to left, so parent *
// local maps a local point into the parent's space. Equality is exact float comparison throughout.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
  float distance(Vec2 o) const { return (*this - o).length(); }
};
using Point = Vec2;

struct Size {
  float width = 0, height = 0;
  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  constexpr bool operator==(const Size&) const = default;
};

// The edge tests expect a non-negative size: with a negative width maxX() lies left of minX(), and
// containsPoint() accepts no point.
struct Rect {
  Vec2 origin;
  Size size;
  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

  constexpr float minX() const { return origin.x; }
  constexpr float maxX() const { return origin.x + size.width; }
  constexpr float midX() const { return origin.x + size.width / 2; }
  constexpr float minY() const { return origin.y; }
  constexpr float maxY() const { return origin.y + size.height; }
  constexpr float midY() const { return origin.y + size.height / 2; }

  // All four edges are inside.
  constexpr bool containsPoint(Vec2 p) const {
    return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
  }
  // Touching edges count as intersecting.
  constexpr bool intersectsRect(const Rect& r) const {
    return !(maxX() < r.minX() || r.maxX() < minX() || maxY() < r.minY() || r.maxY() < minY());
  }
  Rect intersection(const Rect& r) const {
    float x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    float x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    // Boxes that merely touch, say x from 0 to 10 and from 10 to 20, pass intersectsRect() but
    // give a zero-sized result here.
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  constexpr bool operator==(const Rect&) const = default;
};

// | a c tx |
// | b d ty |   applied to column vectors (x, y, 1).
struct AffineTransform {
  // The defaults form the identity matrix, which identity() relies on.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Degrees, positive turns clockwise on screen (y up).
  static AffineTransform rotationDegrees(float deg);

  // The translation is added after the linear part, so a direction passed here gets shifted as
  // well.
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned box around the transformed rectangle.
  Rect apply(const Rect& r) const;
  // this ∘ o: applies o first, then this.
  AffineTransform operator*(const AffineTransform& o) const {
    // With this = translation(10, 0) and o = scaling(2, 2), the point (1, 1) ends at (12, 2); the
    // swapped product gives (22, 2).
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Gives identity when the determinant is 0, so a caller that must tell that case apart has to
  // check for it.
  AffineTransform inverted() const;
  // Exact test: rotationDegrees(360) leaves a tiny sine and does not pass.
  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

}  // namespace engine
