/*
 * Maps each opener code to one host without owning it; a later registration replaces the earlier
 * one.
 */
#include "framework/qvMenuHost.h"

#include <map>

namespace quvora {

namespace {
std::map<int, qvMenuHost*>& hosts() {
  static std::map<int, qvMenuHost*> table;
  return table;
}
}  // namespace

qvMenuHost* qvMenuHost::forCode(int code) {
  auto it = hosts().find(code);
  return it == hosts().end() ? nullptr : it->second;
}

void qvMenuHost::setForCode(int code, qvMenuHost* host) {
  if (host)
    hosts()[code] = host;
  else
    hosts().erase(code);
}

// A screen destroyed after its successor registered must not remove the successor's entry.
void qvMenuHost::unsetForCode(int code, const qvMenuHost* host) {
  auto it = hosts().find(code);
  if (it != hosts().end() && it->second == host) hosts().erase(it);
}

}  // namespace quvora
