// The scene-graph node: position, anchor, size, scale, rotation, children in
// drawing order, actions and scheduled callbacks, running state.
//
// Transform (node to parent): translate(position) · rotate(clockwise) ·
// scale · translate(−anchor × size). A node that ignores the anchor for its
// position (layers, scenes, menus) has translate(position + anchor × size)
// first instead: its corner sits at the position, and it still scales and
// rotates about its anchor point. Children draw sorted by z, ties by arrival;
// negative z before the node's own drawing. Invisible nodes draw nothing
// (nor their children) but keep running. Actions and timers of a node that is
// not running wait until it enters the stage.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include "engine/base/color.h"
#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/draw_list.h"
#include "engine/sched/scheduler.h"

namespace engine {

class Action;

class Node : public Ref {
 public:
  static constexpr int kInvalidTag = -1;

  // Autoreleased empty node (anchor (0,0), size (0,0)).
  static Node* create();
  Node();
  ~Node() override;
  virtual bool init() { return true; }

  // --- geometry ---
  void setPosition(Vec2 p);
  void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
  Vec2 getPosition() const { return position_; }
  float getPositionX() const { return position_.x; }
  float getPositionY() const { return position_.y; }
  void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
  void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

  void setAnchorPoint(Vec2 a);
  Vec2 getAnchorPoint() const { return anchor_; }
  virtual void setContentSize(Size s);
  Size getContentSize() const { return contentSize_; }
  // When set, the position is the node's bottom-left corner whatever the
  // anchor (scenes, layers, menus). The anchor still is the pivot: scale and
  // rotation turn the node about anchor × size, measured from that corner,
  // so a layer with anchor (0.5, 0.5) and scale 0.5 shrinks towards its
  // centre while an unscaled, unrotated one sits with its corner at the
  // position. The screens' pop-in and bounce motions rely on this.
  void setIgnoreAnchorForPosition(bool ignore);
  bool isIgnoreAnchorForPosition() const { return ignoreAnchor_; }

  void setScale(float s);
  void setScaleX(float s);
  void setScaleY(float s);
  float getScale() const { return scaleX_; }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // Degrees, clockwise.
  void setRotation(float deg);
  float getRotation() const { return rotation_; }

  virtual void setVisible(bool v) { visible_ = v; }
  bool isVisible() const { return visible_; }
  // Whether this node and every ancestor are visible.
  bool isVisibleInTree() const;

  void setTag(int tag) { tag_ = tag; }
  int getTag() const { return tag_; }
  int getZOrder() const { return z_; }

  // Colour and opacity. Plain nodes only keep the values; drawable nodes
  // and containers that pass them on override these.
  virtual void setOpacity(uint8_t o) { opacity_ = o; }
  virtual uint8_t getOpacity() const { return opacity_; }
  virtual void setColor(Rgb c) { color_ = c; }
  virtual Rgb getColor() const { return color_; }

  // --- children ---
  virtual void addChild(Node* child);
  virtual void addChild(Node* child, int z);
  virtual void addChild(Node* child, int z, int tag);
  // Absent children and tags are ignored. Cleanup stops the actions and
  // timers of the child and all its descendants.
  virtual void removeChild(Node* child, bool cleanup = true);
  void removeChildWithTag(int tag, bool cleanup = true);
  void removeFromParent(bool cleanup = true);
  virtual void removeAllChildren(bool cleanup = true);
  // The first child with the tag in drawing order, or null.
  Node* childWithTag(int tag) const;
  // New z; the child also gets a new arrival number.
  void setChildZ(Node* child, int z);
  // In drawing order.
  const std::vector<RefPtr<Node>>& getChildren() const;
  std::size_t getChildrenCount() const { return children_.size() - holes_; }
  Node* getParent() const { return parent_; }

  // --- life cycle ---
  virtual void onEnter();
  virtual void onExit();
  // Stops actions and timers of this node and of all descendants.
  virtual void cleanup();
  bool isRunning() const { return running_; }

  // --- actions ---
  Action* runAction(Action* action);
  void stopAllActions();
  void stopAction(Action* action);
  void stopActionWithTag(int tag);
  Action* actionWithTag(int tag) const;
  std::size_t numberOfRunningActions() const;

  // --- scheduling ---
  // Calls update(dt) every frame.
  void startFrameUpdate(int priority = 0);
  void stopFrameUpdate();
  virtual void update(float dt) {}
  void addTimer(TimerFn fn, float interval = 0, unsigned repeat = Scheduler::kRepeatForever, float delay = 0);
  template <class T>
  void addTimer(void (T::*fn)(float), float interval = 0, unsigned repeat = Scheduler::kRepeatForever,
                float delay = 0) {
    addTimer(static_cast<TimerFn>(fn), interval, repeat, delay);
  }
  template <class T>
  void addTimerOnce(void (T::*fn)(float), float delay) {
    addTimer(static_cast<TimerFn>(fn), 0, 0, delay);
  }
  void removeTimer(TimerFn fn);
  template <class T>
  void removeTimer(void (T::*fn)(float)) {
    removeTimer(static_cast<TimerFn>(fn));
  }
  // Every timer and the frame update.
  void removeAllTimers();
  // Pauses / resumes the timers, update and actions of this node only. The
  // explicit pause is kept apart from the pause of a node off the stage: it
  // survives leaving and entering the stage (and a pause made before the
  // first entry holds after it), and a resume off the stage ends only the
  // explicit pause, so the node still waits for its onEnter.
  bool isNodePaused() const { return paused_; }
  void pauseNode();
  void resumeNode();
  // The same for the node and all its descendants.
  void pauseTree();
  void resumeTree();

  // --- coordinates ---
  AffineTransform nodeToParentTransform() const;
  AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
  AffineTransform nodeToWorldTransform() const;
  AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
  Vec2 toWorld(Vec2 local) const { return nodeToWorldTransform().apply(local); }
  Vec2 toLocal(Vec2 world) const { return worldToNodeTransform().apply(world); }
  // The content rectangle in the parent's coordinates (axis-aligned).
  Rect boundingBox() const;

  // --- drawing ---
  // Appends this node and its subtree; `parentToWorld` is the parent's
  // node-to-world transform.
  virtual void visit(DrawList& list, const AffineTransform& parentToWorld);
  // The node's own drawing; nothing for a plain node.
  virtual void draw(DrawList& list, const AffineTransform& nodeToWorld) {}

  // Name for logs and tests.
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& getName() const { return name_; }

 protected:
  // Hook for subclasses that must know when a child arrives (batches).
  virtual void childAdded(Node* child) {}
  // Also closes the gaps that removed children left (see children_).
  void sortChildren() const;
  void compactChildren() const;
  // Helpers for visit overrides: draws the children with z < 0 (before) or
  // z >= 0 (after) the node itself.
  void visitChildren(DrawList& list, const AffineTransform& world, bool negative);
  void detachChild(std::size_t index, bool cleanup);
  // Lets the scheduler and the action manager run this node again.
  void resumeTargets();

  // What every frame's visit reads comes first, so that a node that is not
  // moving costs few cache lines to visit; the rest follows.
  //
  // A removed child leaves an empty slot, so that removing many children
  // costs no shifting per removal; the slots are closed, keeping the order,
  // the next time the list is sorted or handed out. Code walking children_
  // skips empty slots. Each child knows its slot in its parent's list.
  mutable std::vector<RefPtr<Node>> children_;
  mutable AffineTransform transform_;
  mutable bool childrenDirty_ = false;
  mutable bool transformDirty_ = true;
  bool visible_ = true;
  uint8_t opacity_ = 255;
  int z_ = 0;
  mutable std::size_t holes_ = 0;
  Size contentSize_;
  Rgb color_;
  bool ignoreAnchor_ = false;
  bool running_ = false;
  bool paused_ = false;  // pauseNode() in force
  Vec2 position_;
  Vec2 anchor_;
  float scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  int tag_ = kInvalidTag;
  uint64_t arrival_ = 0;
  Node* parent_ = nullptr;
  mutable std::size_t slot_ = 0;
  std::string name_;
};

}  // namespace engine
