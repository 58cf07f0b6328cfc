#include "engine/platform/host_bridge.h"

#include "engine/base/log.h"
#include "engine/director/director.h"

namespace engine {
namespace {
HostBridge* g_current = nullptr;

std::string firstArg(const HostArgs& args) { return args.empty() ? std::string() : args.front(); }
}  // namespace

HostBridge::~HostBridge() {
  if (g_current == this) g_current = nullptr;
}

HostBridge* HostBridge::current() { return g_current; }
void HostBridge::setCurrent(HostBridge* bridge) { g_current = bridge; }

void HostBridge::registerStatic(const std::string& cls, const std::string& name, const std::string& signature,
                                HostMethod method) {
  methods_[Key(cls, name, signature)] = std::move(method);
}

bool HostBridge::removeStatic(const std::string& cls, const std::string& name, const std::string& signature) {
  return methods_.erase(Key(cls, name, signature)) != 0;
}

std::optional<HostMethod> HostBridge::findStatic(const std::string& cls, const std::string& name,
                                                 const std::string& signature) const {
  auto it = methods_.find(Key(cls, name, signature));
  if (it == methods_.end() || !it->second) return std::nullopt;
  return it->second;
}

bool HostBridge::hasStatic(const std::string& cls, const std::string& name, const std::string& signature) const {
  return findStatic(cls, name, signature).has_value();
}

std::optional<std::string> HostBridge::callStatic(const std::string& cls, const std::string& name,
                                                  const std::string& signature, const HostArgs& args) const {
  auto method = findStatic(cls, name, signature);
  if (!method) return std::nullopt;
  return (*method)(args);
}

DesktopHostBridge::DesktopHostBridge() : DesktopHostBridge(Config{}) {}

DesktopHostBridge::DesktopHostBridge(Config config) : config_(std::move(config)) { install(); }

void DesktopHostBridge::requestExit() {
  ++exitRequests_;
  // Never exit inside the handler that asked: the director finishes the
  // current frame first.
  Director::instance().end();
}

void DesktopHostBridge::install() {
  using namespace host;
  registerStatic(kActivityClass, "destroyApp", kVoid, [this](const HostArgs&) {
    calls_.push_back("destroyApp");
    log("host: destroyApp");
    requestExit();
    return std::string();
  });
  registerStatic(kActivityClass, "destroyApp", kTextToVoid, [this](const HostArgs& args) {
    calls_.push_back("destroyApp " + firstArg(args));
    log("host: destroyApp: %s", firstArg(args).c_str());
    requestExit();
    return std::string();
  });
  for (const char* name : {"openWebBrowser", "startQuvoraWebActivity"}) {
    std::string method = name;
    registerStatic(kActivityClass, method, kTextToVoid, [this, method](const HostArgs& args) {
      calls_.push_back(method + " " + firstArg(args));
      log("host: %s %s", method.c_str(), firstArg(args).c_str());
      return std::string();
    });
  }
  auto text = [this](const char* name, const std::string* value) {
    std::string method = name;
    registerStatic(kActivityClass, method, kVoidToText, [this, method, value](const HostArgs&) {
      calls_.push_back(method);
      return *value;
    });
  };
  text("getPhonenumber", &config_.phoneNumber);
  text("getIMEI", &config_.imei);
  text("getUseragent", &config_.userAgent);
  registerStatic(kPlumaClass, "startMoreGameActivity", kTextToVoid, [this](const HostArgs& args) {
    calls_.push_back("startMoreGameActivity " + firstArg(args));
    log("host: startMoreGameActivity %s", firstArg(args).c_str());
    return std::string();
  });
}

}  // namespace engine
