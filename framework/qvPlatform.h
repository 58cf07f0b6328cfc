// The bridge to the host activity. Every call is a look-up of a static method
// by class, name and signature that may find nothing (then the caller's
// fallback applies), followed by the call itself.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class HostBridge;
}

namespace quvora {

inline constexpr const char* kActivityClass = "quvora/QuvoraActivity";
inline constexpr const char* kPlumaClass = "quvora/exts/Pluma";
inline constexpr const char* kSigVoid = "()V";
inline constexpr const char* kSigText = "(Ljava/lang/String;)V";
inline constexpr const char* kSigGetText = "()Ljava/lang/String;";

class PlatformBridge {
 public:
  virtual ~PlatformBridge() = default;
  // Empty when the method cannot be found. A void method gives "".
  virtual std::optional<std::string> callStatic(const char* cls, const char* name, const char* signature,
                                                const std::vector<std::string>& args) = 0;
};

// The bridge in force; never null (falls back to the engine's host bridge).
PlatformBridge* platformBridge();
// Installs a bridge (not owned); null restores the default.
void setPlatformBridge(PlatformBridge* bridge);

// Forwards to the engine's current HostBridge (desktop and tests).
class EngineHostPlatformBridge : public PlatformBridge {
 public:
  std::optional<std::string> callStatic(const char* cls, const char* name, const char* signature,
                                        const std::vector<std::string>& args) override;
};

// The desktop stand-in for the host activity's static methods, registered on an
// engine host bridge. It never reads real device identifiers: the three
// getters are only registered when the options give values, otherwise they are
// "not found" and the callers' fallbacks ("13", "xx", "android") apply.
struct DesktopBridgeOptions {
  std::optional<std::string> phoneNumber;
  std::optional<std::string> imei;
  std::optional<std::string> userAgent;
  // Hand http/https URLs to the desktop opener (argument vector, no shell).
  bool allowUrlOpener = false;
  std::string urlOpener = "xdg-open";
  // Called by "destroyApp"; the default ends the director after this frame.
  std::function<void()> onDestroy;
};
void installDesktopBridge(engine::HostBridge& bridge, DesktopBridgeOptions options = {});

// True for an http:// or https:// URL without control characters.
bool isWebUrl(const std::string& url);

}  // namespace quvora
