#include "engine/scene/node.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {
namespace {
// One counter for all parents. Arrival numbers are only compared between siblings, so gaps in them
// do no harm.
uint64_t g_arrival = 0;

constexpr std::size_t kPrefetchAhead = 4;

// The first five lines of a node: the node's fields every visit reads and,
// for a sprite, its kept quad.
void prefetchForVisit(const Node* n) {
  if (!n) return;
  const char* p = reinterpret_cast<const char*>(n);
  __builtin_prefetch(p);
  __builtin_prefetch(p + 64);
  __builtin_prefetch(p + 128);
  __builtin_prefetch(p + 192);
  __builtin_prefetch(p + 256);
}

Scheduler& sched() { return Director::instance().scheduler(); }
ActionManager& actions() { return Director::instance().actionManager(); }
}  // namespace

Node* Node::create() {
  auto* n = new Node();
  n->autorelease();
  return n;
}

Node::Node() { keepOnRenderThread(); }

Node::~Node() {
  // A child can outlive its parent through another reference, so its back pointer must not be left
  // dangling.
  for (auto& c : children_)
    if (c) c->parent_ = nullptr;
  Director& d = Director::instance();
  // The managers know this node by its address, and the frame update captures it, so both entries
  // must go with it.
  d.actionManager().removeAllFromTarget(this);
  d.scheduler().removeAll(this);
}

void Node::setPosition(Vec2 p) {
  position_ = p;
  transformDirty_ = true;
}

void Node::setAnchorPoint(Vec2 a) {
  anchor_ = a;
  transformDirty_ = true;
}

void Node::setContentSize(Size s) {
  contentSize_ = s;
  transformDirty_ = true;
}

void Node::setIgnoreAnchorForPosition(bool ignore) {
  ignoreAnchor_ = ignore;
  transformDirty_ = true;
}

void Node::setScale(float s) {
  scaleX_ = scaleY_ = s;
  transformDirty_ = true;
}

void Node::setScaleX(float s) {
  scaleX_ = s;
  transformDirty_ = true;
}

void Node::setScaleY(float s) {
  scaleY_ = s;
  transformDirty_ = true;
}

void Node::setRotation(float deg) {
  rotation_ = deg;
  transformDirty_ = true;
}

bool Node::isVisibleInTree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

// --- children ------------------------------------------------------------

void Node::addChild(Node* child) { addChild(child, child ? child->z_ : 0, child ? child->tag_ : kInvalidTag); }
void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z, int tag) {
  if (!child) {
    log(LogLevel::kError, "addChild: null child ignored");
    return;
  }
  if (child->parent_) {
    log(LogLevel::kError, "addChild: node already has a parent; ignored");
    return;
  }
  if (child == this) return;
  child->parent_ = this;
  child->z_ = z;
  child->tag_ = tag;
  child->arrival_ = ++g_arrival;
  // A list that only ever gains and loses children off the stage, never
  // sorted, still gets its gaps closed now and then.
  if (holes_ > 32 && holes_ * 2 > children_.size()) compactChildren();
  child->slot_ = children_.size();
  children_.emplace_back(child);
  childrenDirty_ = true;
  childAdded(child);
  if (running_) child->onEnter();
}

void Node::detachChild(std::size_t index, bool cleanup) {
  // Holds the child through its exit and cleanup, and past the reset of its slot, which may drop
  // the last other reference.
  RefPtr<Node> child = children_[index];
  if (child->running_) child->onExit();
  if (cleanup) child->cleanup();
  // The child's exit may have changed the list; find it again.
  std::size_t at = child->slot_;
  if (at >= children_.size() || children_[at] != child) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // The exit or cleanup already removed the child. Leaving here keeps holes_ from counting the
    // same gap twice.
    if (it == children_.end()) return;
    at = static_cast<std::size_t>(it - children_.begin());
  }
  child->parent_ = nullptr;
  // The slot is emptied, not erased, so the siblings' slot numbers stay right: A, B, C without B
  // becomes A, empty, C, with holes_ at 1 and a count of 3 - 1 = 2.
  children_[at].reset();
  ++holes_;
}

void Node::compactChildren() const {
  if (holes_ == 0) return;
  std::size_t out = 0;
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i]) continue;
    // Slides later children down without changing their order: in A, empty, C, the last moves from
    // slot 2 to 1 and the list shrinks to 2.
    if (out != i) children_[out] = std::move(children_[i]);
    children_[out]->slot_ = out;
    ++out;
  }
  children_.resize(out);
  holes_ = 0;
}

void Node::removeChild(Node* child, bool cleanup) {
  if (!child || child->parent_ != this) return;
  // The remembered slot makes the usual removal direct; the search below is the fallback when it
  // doesn't match.
  if (child->slot_ < children_.size() && children_[child->slot_].get() == child) {
    detachChild(child->slot_, cleanup);
    return;
  }
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) {
      detachChild(i, cleanup);
      return;
    }
  }
}

void Node::removeChildWithTag(int tag, bool cleanup) {
  if (Node* c = childWithTag(tag)) removeChild(c, cleanup);
}

void Node::removeFromParent(bool cleanup) {
  if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
  std::vector<RefPtr<Node>> old;
  // The list is emptied before any exit or cleanup runs, so a child added by one of those calls
  // lands in the new list and stays.
  old.swap(children_);
  holes_ = 0;
  for (auto& c : old) {
    if (!c) continue;
    if (c->running_) c->onExit();
    if (cleanup) c->cleanup();
    c->parent_ = nullptr;
  }
}

Node* Node::childWithTag(int tag) const {
  // Sorting can move children between slots, so code walking children_ must not keep an index or
  // iterator across this call.
  sortChildren();
  for (const auto& c : children_)
    if (c && c->tag_ == tag) return c.get();
  return nullptr;
}

void Node::setChildZ(Node* child, int z) {
  if (!child || child->parent_ != this) return;
  child->z_ = z;
  // Even with an unchanged z the child moves behind its equals: of A (1) and B (2), both at z 0, A
  // becomes 3 and draws after B.
  child->arrival_ = ++g_arrival;
  childrenDirty_ = true;
}

void Node::sortChildren() const {
  // Gaps must be closed first, because the comparison below dereferences both entries.
  compactChildren();
  if (!childrenDirty_) return;
  std::sort(children_.begin(), children_.end(), [](const RefPtr<Node>& a, const RefPtr<Node>& b) {
    // std::sort does not keep the order of equal elements; the distinct arrival numbers settle
    // ties.
    return a->z_ != b->z_ ? a->z_ < b->z_ : a->arrival_ < b->arrival_;
  });
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->slot_ = i;
  childrenDirty_ = false;
}

const std::vector<RefPtr<Node>>& Node::getChildren() const {
  sortChildren();
  return children_;
}

// --- life cycle ------------------------------------------------------------

void Node::onEnter() {
  // Set before the children enter, so a child added during their onEnter enters at once from
  // addChild.
  running_ = true;
  // The off-stage pause ends here; an explicit pauseNode() lasts until its
  // resumeNode().
  if (!paused_) resumeTargets();
  // A copy, because an onEnter may add or remove children. The checks skip those that have since
  // left this node or already entered.
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c && c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
  Scheduler& s = sched();
  if (s.isKnown(this)) s.pauseTarget(this);
  actions().pauseTarget(this);
  // Cleared before the children exit, so a child added meanwhile is not put on stage, and new
  // actions and timers start paused.
  running_ = false;
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c && c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
  stopAllActions();
  removeAllTimers();
  // Also a copy, since a cleanup override may change the list under the loop.
  std::vector<RefPtr<Node>> kids = children_;
  for (auto& c : kids)
    if (c) c->cleanup();
}

// --- actions ---------------------------------------------------------------

Action* Node::runAction(Action* action) {
  if (!action) return nullptr;
  // The last argument starts the action paused if the node is off stage or explicitly paused;
  // resumeTargets() lets it run later.
  actions().addAction(action, this, !running_ || paused_);
  return action;
}

void Node::stopAllActions() { actions().removeAllFromTarget(this); }
void Node::stopAction(Action* action) { actions().removeAction(action); }
void Node::stopActionWithTag(int tag) { actions().removeByTag(tag, this); }
Action* Node::actionWithTag(int tag) const { return actions().getByTag(tag, const_cast<Node*>(this)); }
std::size_t Node::numberOfRunningActions() const { return actions().countForTarget(const_cast<Node*>(this)); }

// --- scheduling ------------------------------------------------------------

void Node::startFrameUpdate(int priority) {
  sched().addFrameUpdate(
      this, [this](float dt) { update(dt); }, priority, !running_ || paused_);
}

void Node::stopFrameUpdate() { sched().removeFrameUpdate(this); }

void Node::addTimer(TimerFn fn, float interval, unsigned repeat, float delay) {
  sched().addTimer(this, fn, interval, repeat, delay, !running_ || paused_);
}

void Node::removeTimer(TimerFn fn) { sched().removeTimer(this, fn); }
void Node::removeAllTimers() { sched().removeAll(this); }

void Node::pauseNode() {
  paused_ = true;
  sched().pauseTarget(this);
  actions().pauseTarget(this);
}

void Node::resumeNode() {
  paused_ = false;
  // Off the stage the node keeps waiting for its onEnter.
  if (running_) resumeTargets();
}

void Node::resumeTargets() {
  // Does not check the state itself: callers make sure the node is on stage and not explicitly
  // paused.
  Scheduler& s = sched();
  if (s.isKnown(this)) s.resumeTarget(this);
  actions().resumeTarget(this);
}

void Node::pauseTree() {
  pauseNode();
  for (auto& c : children_)
    if (c) c->pauseTree();
}

void Node::resumeTree() {
  resumeNode();
  for (auto& c : children_)
    if (c) c->resumeTree();
}

// --- coordinates -------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
  if (!transformDirty_) return transform_;
  // The rightmost factor acts on a point first. With size (100, 50), anchor (0.5, 0.5), position
  // (200, 100) and scale 2, the corner (0, 0) goes to (-50, -25), then (-100, -50), then (100,
  // 50). When the anchor is ignored, the translation is (250, 125) and the corner ends at (150,
  // 75).
  const Vec2 anchorPx(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
  Vec2 t = position_;
  if (ignoreAnchor_) t += anchorPx;
  AffineTransform m = AffineTransform::translation(t.x, t.y);
  if (rotation_ != 0) m = m * AffineTransform::rotationDegrees(rotation_);
  if (scaleX_ != 1 || scaleY_ != 1) m = m * AffineTransform::scaling(scaleX_, scaleY_);
  if (anchorPx.x != 0 || anchorPx.y != 0) m = m * AffineTransform::translation(-anchorPx.x, -anchorPx.y);
  transform_ = m;
  transformDirty_ = false;
  return transform_;
}

AffineTransform Node::nodeToWorldTransform() const {
  AffineTransform m = nodeToParentTransform();
  // Each ancestor goes on the left, so it acts after everything below it.
  for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
  return m;
}

Rect Node::boundingBox() const {
  return nodeToParentTransform().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- drawing -----------------------------------------------------------------

void Node::visitChildren(DrawList& list, const AffineTransform& world, bool negative) {
  // Takes the list as it stands; an override that needs drawing order calls sortChildren() first.
  for (const auto& c : children_) {
    if (!c || (c->z_ < 0) != negative) continue;
    c->visit(list, world);
  }
}

void Node::visit(DrawList& list, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  const AffineTransform world = parentToWorld * (transformDirty_ ? nodeToParentTransform() : transform_);
  if (children_.empty()) {
    draw(list, world);
    return;
  }
  sortChildren();
  // Sorted by z: the children below the node come first, so one walk draws
  // them, the node, then the rest.
  bool drawn = false;
  const std::size_t n = children_.size();
  const RefPtr<Node>* kids = children_.data();
  for (std::size_t i = 0; i < n; ++i) {
    // The children lie apart on the heap, and a child that did not change
    // is drawn in a few instructions, far fewer than a miss on its memory
    // takes: ask for the lines its visit reads a few children ahead.
    if (i + kPrefetchAhead < n) prefetchForVisit(kids[i + kPrefetchAhead].get());
    Node* c = kids[i].get();
    if (!c) continue;
    if (!drawn && c->z_ >= 0) {
      draw(list, world);
      drawn = true;
    }
    c->visit(list, world);
  }
  if (!drawn) draw(list, world);
}

}  // namespace engine
