// The engine's message box. Headless it is one log line; a windowed host
// installs a handler that shows a native dialog.
#pragma once

#include <functional>
#include <string>

namespace engine {

using MessageBoxHandler = std::function<void(const std::string& text, const std::string& title)>;

// Logs "message box: <title>: <text>" and, when a handler is installed,
// hands both to it.
void messageBox(const std::string& text, const std::string& title);
// Null removes the handler; returns the previous one.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

}  // namespace engine
