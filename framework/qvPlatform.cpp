#include "framework/qvPlatform.h"

#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/platform/host_bridge.h"

namespace quvora {
namespace {

EngineHostPlatformBridge g_default;
// Not owned: an installed bridge must outlive its use, and null brings back the default.
PlatformBridge* g_bridge = nullptr;

// Starts `program url` without a shell and does not wait for it.
void spawnOpener(const std::string& program, const std::string& url) {
  pid_t pid = fork();
  if (pid < 0) {
    engine::log("platform: cannot start %s", program.c_str());
    return;
  }
  if (pid == 0) {
    // A second fork detaches the opener so that no zombie is left behind.
    if (fork() == 0) {
      char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
      // execvp returns only on failure. _exit then ends the child without running the exit
      // handlers or flushing the output buffers copied from the parent.
      execvp(argv[0], argv);
      _exit(127);
    }
    _exit(0);
  }
  // The first child exits right after its own fork, so this wait is short and does not last as
  // long as the opener.
  waitpid(pid, nullptr, 0);
}

}  // namespace

PlatformBridge* platformBridge() { return g_bridge ? g_bridge : &g_default; }

void setPlatformBridge(PlatformBridge* bridge) { g_bridge = bridge; }

std::optional<std::string> EngineHostPlatformBridge::callStatic(const char* cls, const char* name,
                                                                const char* signature,
                                                                const std::vector<std::string>& args) {
  engine::HostBridge* host = engine::HostBridge::current();
  // No host counts as no answer, which lets callers use their fallback.
  if (!host) return std::nullopt;
  return host->callStatic(cls, name, signature, args);
}

bool isWebUrl(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!scheme) return false;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void installDesktopBridge(engine::HostBridge& bridge, DesktopBridgeOptions options) {
  auto destroy = options.onDestroy ? options.onDestroy : [] { engine::Director::instance().end(); };
  // Registered under two signatures because exitNow sends no text and exitWithMessage sends one.
  bridge.registerStatic(kActivityClass, "destroyApp", kSigVoid, [destroy](const engine::HostArgs&) {
    engine::log("destroyApp");
    destroy();
    return std::string();
  });
  bridge.registerStatic(kActivityClass, "destroyApp", kSigText, [destroy](const engine::HostArgs& args) {
    engine::log("destroyApp: %s", args.empty() ? "" : args[0].c_str());
    destroy();
    return std::string();
  });
  auto web = [options](const char* what) {
    // The handler outlives this function, so it keeps its own copies of the flag and the opener
    // name.
    return [what, allow = options.allowUrlOpener, opener = options.urlOpener](const engine::HostArgs& args) {
      const std::string url = args.empty() ? std::string() : args[0];
      engine::log("%s: %s", what, url.c_str());
      if (allow) {
        if (isWebUrl(url))
          spawnOpener(opener, url);
        else
          engine::log("%s: not an http(s) URL, not opened", what);
      }
      return std::string();
    };
  };
  bridge.registerStatic(kActivityClass, "openWebBrowser", kSigText, web("openWebBrowser"));
  bridge.registerStatic(kActivityClass, "startQuvoraWebActivity", kSigText, web("startQuvoraWebActivity"));
  bridge.registerStatic(kPlumaClass, "startMoreGameActivity", kSigText, [](const engine::HostArgs& args) {
    engine::log("startMoreGameActivity: %s", args.empty() ? "" : args[0].c_str());
    return std::string();
  });
  // An unset option removes the entry, so that a value from an earlier install does not remain.
  auto getter = [&bridge](const char* name, const std::optional<std::string>& value) {
    if (value)
      bridge.registerStatic(kActivityClass, name, kSigGetText, [v = *value](const engine::HostArgs&) { return v; });
    else
      bridge.removeStatic(kActivityClass, name, kSigGetText);
  };
  getter("getPhonenumber", options.phoneNumber);
  getter("getIMEI", options.imei);
  getter("getUseragent", options.userAgent);
}

}  // namespace quvora
