/*
 * Ties a layer's input registration to its time on stage. The two switches only record a wish
 * while the layer is off the stage; onEnter acts on them and onExit undoes it, and a switch
 * flipped on stage takes effect at once. The colour layer adds one untextured quad in its own size
 * and colour.
 */
#include "engine/scene/layer.h"

#include "engine/director/director.h"

namespace engine {

Layer* Layer::create() { return createWithInit(new Layer()); }

Layer::~Layer() {
  Director& d = Director::instance();
  // Both are removed whatever the switches say, so no dispatcher keeps a pointer to a destroyed
  // layer.
  d.touchDispatcher().removeHandler(this);
  d.keyDispatcher().removeDelegate(this);
}

bool Layer::init() {
  setIgnoreAnchorForPosition(true);
  setAnchorPoint(Vec2(0.5f, 0.5f));
  setContentSize(Director::instance().winSize());
  return true;
}

void Layer::setTouchEnabled(bool on) {
  if (on == touchEnabled_) return;
  touchEnabled_ = on;
  if (!running_) return;
  if (on) {
    registerWithTouchDispatcher();
  } else {
    Director::instance().touchDispatcher().removeHandler(this);
  }
}

void Layer::registerWithTouchDispatcher() {
  Director::instance().touchDispatcher().addTargetedHandler(this, this, 0, true);
}

void Layer::setKeysEnabled(bool on) {
  if (on == keysEnabled_) return;
  keysEnabled_ = on;
  if (!running_) return;
  KeyDispatcher& k = Director::instance().keyDispatcher();
  if (on) {
    k.addDelegate(this, this);
  } else {
    k.removeDelegate(this);
  }
}

void Layer::onEnter() {
  Director& d = Director::instance();
  // Runs before Node::onEnter, so this layer registers ahead of the layers among its children.
  if (touchEnabled_) registerWithTouchDispatcher();
  if (keysEnabled_) d.keyDispatcher().addDelegate(this, this);
  Node::onEnter();
}

void Layer::onExit() {
  Director& d = Director::instance();
  if (touchEnabled_) d.touchDispatcher().removeHandler(this);
  if (keysEnabled_) d.keyDispatcher().removeDelegate(this);
  Node::onExit();
}

ColorLayer* ColorLayer::create(Rgba color) {
  const Size win = Director::instance().winSize();
  return create(color, win.width, win.height);
}

ColorLayer* ColorLayer::create(Rgba color, float width, float height) {
  auto* l = new ColorLayer();
  if (!l->initWithColor(color, width, height)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool ColorLayer::initWithColor(Rgba color, float width, float height) {
  // Must come first: it sets the window's size, which the given size then replaces.
  Layer::init();
  color_ = color.rgb();
  // Alpha is kept as the opacity, so a later setOpacity replaces it.
  opacity_ = color.a;
  setContentSize(Size(width, height));
  return true;
}

void ColorLayer::draw(DrawList& list, const AffineTransform& world) {
  DrawCommand cmd;
  cmd.kind = DrawCommand::Kind::Quad;
  cmd.color = Rgba(color_, opacity_);
  cmd.blend = blend_;
  cmd.node = this;
  const float w = contentSize_.width, h = contentSize_.height;
  const Vec2 local[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
  for (int i = 0; i < 4; ++i) cmd.pos[i] = world.apply(local[i]);
  list.addQuad(std::move(cmd));
}

}  // namespace engine
