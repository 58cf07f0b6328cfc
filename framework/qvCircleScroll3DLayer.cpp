/*
 * Places the nodes by one angle in whole degrees, from which setAngle() derives each node's
 * position, size and depth. Nodes are added before doLayout(), since it works out their spacing
 * from their number. A drag turns the ring from the angle held at touch-down; release picks a
 * neighbouring stop, and update() runs the settle towards it and then calls actionRunOver().
 */
#include "framework/qvCircleScroll3DLayer.h"

#include <cmath>
#include <cstdlib>

namespace quvora {

using engine::Touch;
using engine::Vec2;

qvCircleScroll3DLayerChildNode* qvCircleScroll3DLayerChildNode::create(engine::Size size) {
  auto* n = engine::makeAutoreleased<qvCircleScroll3DLayerChildNode>();
  n->setContentSize(size);
  n->setAnchorPoint(Vec2(0.5f, 0.5f));
  return n;
}

qvMenu* qvCircleScroll3DLayerChildNode::getMenu() {
  if (!menu) {
    menu = qvMenu::create(-128);
    if (!menu) return nullptr;
    menu->setTouchEnabled(false);
    addChild(menu, 1);
  }
  return menu;
}

engine::TouchDelegate* qvCircleScroll3DLayerChildNode::getInnerTouch() { return menu; }

qvCircleScroll3DLayer* qvCircleScroll3DLayer::create() { return engine::createWithInit(new qvCircleScroll3DLayer()); }

bool qvCircleScroll3DLayer::init() {
  if (!initWithTouchPriority(kTouchPriority)) return false;
  angle = step = 0;
  return true;
}

void qvCircleScroll3DLayer::addChildNode(qvCircleScroll3DLayerChildNode* node) {
  if (!node) return;
  addChild(node);
  childNodes.push_back(node);
}

void qvCircleScroll3DLayer::doLayout(int startAngle) {
  if (childNodes.empty()) return;
  // Whole degrees: 6 nodes stand 60 apart, 7 stand 51 apart with 54 left between the last and the
  // first.
  step = 360 / static_cast<int>(childNodes.size());
  setAngle(startAngle);
}

void qvCircleScroll3DLayer::clear() {
  angle = 0;
  settleFrom = settleTo;
  childNodes.clear();
  removeAllChildren(true);
}

void qvCircleScroll3DLayer::setAngle(int a) {
  angle = a;
  const int n = static_cast<int>(childNodes.size());
  const int half = n / 2 + 1;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    // The remainder keeps its sign, so both folds are needed to bring b into -180..180: 270
    // becomes -90, -270 becomes 90.
    int b = (a + i * step) % 360;
    if (b > 180) b -= 360;
    if (b < -180) b += 360;
    // The front is b = 0: r is -90 degrees, giving (400, 210) at full scale; b = 180 gives (400,
    // 330) at a quarter.
    const double r = (b - 90) * kPi / 180.0;
    qvCircleScroll3DLayerChildNode* node = childNodes[static_cast<std::size_t>(i)];
    node->setPosition(static_cast<float>(400 + 340 * std::cos(r)), static_cast<float>(270 + 60 * std::sin(r)));
    node->setScale(0.25f + 0.75f * (1.0f - static_cast<float>(std::abs(b)) / 180.0f));
    for (int j = 1; j <= half; ++j) {
      // Depth comes in bands, nearest on top: with 6 nodes half is 4 and the bands end at 45, 90,
      // 135 and 180, so b = 60 falls in band 2 and gets z 2.
      if (std::abs(b) <= (180 * j) / half) {
        if (node->getParent() == this) setChildZ(node, half - j);
        break;
      }
    }
  }
}

void qvCircleScroll3DLayer::startAction(float target) {
  settleFrom = angle;
  settleTo = static_cast<int>(target);
  settleDuration = kSettleSeconds;
  settleElapsed = 0;
}

void qvCircleScroll3DLayer::update(float dt) {
  if (settleFrom == settleTo) return;
  settleElapsed += dt;
  if (settleElapsed < settleDuration) {
    setAngle(static_cast<int>(settleFrom + (settleTo - settleFrom) * settleElapsed / settleDuration));
    return;
  }
  setAngle(settleTo);
  // Marked as settled before the callback, so a startAction() made in there is not overwritten.
  settleFrom = settleTo;
  actionRunOver();
}

bool qvCircleScroll3DLayer::onTouchBegan(Touch* touch) {
  if (!qvLayer::onTouchBegan(touch)) return false;
  const Vec2 p = touch->getLocation();
  if (!viewRect.containsPoint(p)) return false;
  if (trackedTouch) return true;
  // Before the first layout there is no step to turn by: claim and ignore.
  if (step == 0) return true;
  trackedTouch = touch;
  innerTouch = nullptr;
  innerClaimed = false;
  if (angle % step == 0) {
    for (std::size_t i = 0; i < childNodes.size(); ++i) {
      if ((angle + static_cast<int>(i) * step) % 360 == 0) {
        innerTouch = childNodes[i]->getInnerTouch();
        break;
      }
    }
  }
  // A settle towards the current angle is no settle, so this stops a running one under the finger.
  startAction(static_cast<float>(angle));
  angleAtTouchStart = angle;
  startPoint = currentPoint = p;
  if (innerTouch) innerClaimed = innerTouch->onTouchBegan(touch);
  return true;
}

void qvCircleScroll3DLayer::followFinger(Vec2 p) {
  currentPoint = p;
  if ((scrollDirection & 1) && viewRect.size.width > 0)
    setAngle(static_cast<int>(angleAtTouchStart + (p.x - startPoint.x) * 180 / viewRect.size.width));
}

void qvCircleScroll3DLayer::onTouchMoved(Touch* touch) {
  if (touch != trackedTouch.get()) return;
  followFinger(touch->getLocation());
  if (innerClaimed && innerTouch) innerTouch->onTouchMoved(touch);
}

void qvCircleScroll3DLayer::onTouchEnded(Touch* touch) {
  if (touch != trackedTouch.get()) return;
  engine::RefPtr<qvCircleScroll3DLayer> keep(this);
  const Vec2 p = touch->getLocation();
  followFinger(p);
  if (step != 0 && angle % step != 0) {
    // floor() keeps u in 0..1 for negative angles too. At -20 with step 60, q is -0.33, below is
    // -1 and u is 0.67: a rightward drag goes up to 0, a leftward one down to -60.
    const double q = static_cast<double>(angle) / step;
    const double below = std::floor(q);
    const double u = q - below;
    const bool rightward = p.x - startPoint.x >= 0;
    const bool up = rightward ? u > 0.3 : u > 0.7;
    startAction(static_cast<float>((up ? below + 1 : below) * step));
  }
  endTrackedTouch(touch);
}

}  // namespace quvora
