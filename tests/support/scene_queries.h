// Small helpers the screen tests share: finding the generated resource tree,
// and collecting the nodes of one class below a node.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/scene/node.h"

namespace qvtest {

// "<build>/res/" when the generated resource tree is there (`probe` is one of
// its files, relative to it), else "".
inline std::string resourceTree(const std::string& probe) {
  const char* root = std::getenv("QV_TEST_ROOT");
  if (!root) return "";
  const std::string res = std::string(root) + "/res/";
  return std::ifstream(res + probe) ? res : "";
}

// Every node below `node` (itself included) that is a T, in tree order.
template <class T>
void collect(engine::Node* node, std::vector<T*>& out) {
  if (auto* t = dynamic_cast<T*>(node)) out.push_back(t);
  for (const auto& c : node->getChildren()) collect(c.get(), out);
}
template <class T>
std::vector<T*> all(engine::Node* node) {
  std::vector<T*> out;
  collect(node, out);
  return out;
}

}  // namespace qvtest
