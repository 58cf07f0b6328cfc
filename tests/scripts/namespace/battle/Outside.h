#pragma once

namespace engine {
class Node;
}  // namespace engine

class Forgotten;

namespace quvora {
class Inside;
}  // namespace quvora

class Outside {
 public:
  int value() const { return 1; }
};
