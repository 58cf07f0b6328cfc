#include "framework/qvScreens.h"

#include <map>

#include "engine/base/log.h"

namespace quvora {

namespace {
std::map<std::string, qvScreens::Factory>& factories() {
  static std::map<std::string, qvScreens::Factory> table;
  return table;
}
std::map<std::string, qvScreens::Pictures>& pictureLists() {
  static std::map<std::string, qvScreens::Pictures> table;
  return table;
}
}  // namespace

void qvScreens::installPictures(const std::string& name, Pictures pictures) {
  if (pictures)
    pictureLists()[name] = std::move(pictures);
  else
    pictureLists().erase(name);
}

std::vector<std::string> qvScreens::pictures(const std::string& name, const ScreenArgs& args) {
  auto it = pictureLists().find(name);
  if (it == pictureLists().end()) return {};
  Pictures list = it->second;
  return list(args);
}

void qvScreens::install(const std::string& name, Factory factory) {
  // Calling an empty std::function throws, so one is never stored.
  if (factory)
    factories()[name] = std::move(factory);
  else
    factories().erase(name);
}

bool qvScreens::has(const std::string& name) { return factories().count(name) != 0; }

void qvScreens::clear() {
  factories().clear();
  pictureLists().clear();
}

engine::Node* qvScreens::createNode(const std::string& name, const ScreenArgs& args) {
  auto it = factories().find(name);
  if (it == factories().end()) {
    engine::log(engine::LogLevel::kError, "screens: no screen named \"%s\" is installed", name.c_str());
    return nullptr;
  }
  // Copy: a factory may install other screens while it runs.
  Factory factory = it->second;
  engine::Node* node = factory(args);
  if (!node) engine::log(engine::LogLevel::kError, "screens: \"%s\" could not be built", name.c_str());
  return node;
}

void qvScreens::reportWrongType(const std::string& name) {
  engine::log(engine::LogLevel::kError, "screens: \"%s\" is not the kind of screen its caller expects", name.c_str());
}

}  // namespace quvora
