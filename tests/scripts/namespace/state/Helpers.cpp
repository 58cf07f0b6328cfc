#include "state/Helpers.h"

namespace {
int counter = 0;
}  // namespace

namespace quvora {

int next() { return ++counter; }

}  // namespace quvora

int after = 0;
