/*
 * Keeps a global pointer to the application and runs its launch hooks in order.
 */
#include "engine/director/application.h"

namespace engine {
namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }

Application::~Application() {
  // A later instance may hold the slot by now; then it stays.
  if (g_app == this) g_app = nullptr;
}

Application* Application::instance() { return g_app; }

bool Application::run() {
  if (!onInstance()) return false;
  launched_ = onLaunched();
  return launched_;
}

}  // namespace engine
