#include "engine/director/node_probe.h"

#include "engine/director/director.h"
#include "engine/director/gl_view.h"
#include "engine/scene/node.h"

namespace engine {
namespace {

// Children with z below 0 are drawn before their parent.
void walk(const Node* node, bool parentVisible, std::vector<TaggedNode>& out) {
  const bool visible = parentVisible && node->isVisible();
  const auto& children = node->getChildren();
  std::size_t i = 0;
  for (; i < children.size() && children[i] && children[i]->getZOrder() < 0; ++i) walk(children[i].get(), visible, out);
  if (node->getTag() != Node::kInvalidTag) out.push_back({node->getTag(), windowCentre(*node), visible});
  for (; i < children.size(); ++i)
    if (children[i]) walk(children[i].get(), visible, out);
}

}  // namespace

Vec2 designToWindow(Vec2 designPoint) {
  const GLView* view = Director::instance().view();
  return view ? view->toSurface(designPoint) : designPoint;
}

Vec2 windowCentre(const Node& node) {
  const Size s = node.getContentSize();
  return designToWindow(node.toWorld(Vec2(s.width / 2, s.height / 2)));
}

std::vector<TaggedNode> taggedNodes(const Node* root) {
  std::vector<TaggedNode> out;
  if (root) walk(root, true, out);
  return out;
}

std::optional<Vec2> visibleTaggedCentre(const Node* root, int tag) {
  std::optional<Vec2> found;
  for (const TaggedNode& n : taggedNodes(root))
    if (n.tag == tag && n.visible) found = n.centre;
  return found;
}

}  // namespace engine
