/*
 * Logs each message, then passes it to one process-wide handler if there is one.
 */
#include "engine/platform/message_box.h"

#include "engine/base/log.h"

namespace engine {
namespace {
MessageBoxHandler& handlerSlot() {
  static MessageBoxHandler h;
  return h;
}
}  // namespace

void messageBox(const std::string& text, const std::string& title) {
  log("message box: %s: %s", title.c_str(), text.c_str());
  // The call runs on a copy, so a handler may replace or remove itself meanwhile.
  if (MessageBoxHandler h = handlerSlot()) h(text, title);
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
  MessageBoxHandler old = std::move(handlerSlot());
  handlerSlot() = std::move(handler);
  return old;
}

}  // namespace engine
