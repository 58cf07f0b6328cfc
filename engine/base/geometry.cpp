/*
 * Holds the transform operations that need trigonometry, corner bounds or a determinant.
 */
#include "engine/base/geometry.h"

namespace engine {

AffineTransform AffineTransform::rotationDegrees(float deg) {
  // Clockwise on a y-up screen is a negative mathematical angle.
  const double r = -static_cast<double>(deg) * 3.14159265358979323846 / 180.0;
  const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
  // For 90 degrees cs is about 0 and sn about -1, so the point (1, 0) goes to (0, -1).
  return {cs, sn, -sn, cs, 0, 0};
}

Rect AffineTransform::apply(const Rect& r) const {
  // All four corners are needed, since after a rotation any of them can be the extreme one.
  const Vec2 p[4] = {apply(Vec2(r.minX(), r.minY())), apply(Vec2(r.maxX(), r.minY())), apply(Vec2(r.minX(), r.maxY())),
                     apply(Vec2(r.maxX(), r.maxY()))};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform AffineTransform::inverted() const {
  const float det = a * d - b * c;
  // A collapsed transform, such as a scale of 0, has no inverse; this avoids dividing by zero.
  if (det == 0) return identity();
  const float id = 1.0f / det;
  return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

}  // namespace engine
