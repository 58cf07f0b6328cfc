#include "app/Entry.h"

namespace quvora::app {
namespace {
int calls = 0;
}  // namespace

void enter() { ++calls; }

}  // namespace quvora::app

extern "C" {
void Java_enter() { quvora::app::enter(); }
}
