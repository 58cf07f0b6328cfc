// Everything the check lets stand outside the namespace, and braces it must
// not count: { in comments, strings and characters.
#pragma once

#include <string>

// clang-format off
#define QV_TWO_LINES(x) \
  int x = 0;
// clang-format on

namespace engine {
class Node;
}  // namespace engine

namespace quvora {

/* a block comment with a brace {
   over two lines */
inline const char* kBraces = "}{";
inline constexpr char kOpen = '{';

class Inside {
 public:
  int value() const { return 1; }
};

}  // namespace quvora
