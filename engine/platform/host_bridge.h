// The bridge to the host activity: a registry of its static methods by
// class, name and signature. The framework looks a method up with
// findStatic and falls back on its own when the method is absent; tests
// remove methods to reach those fallbacks.
//
// Arguments and results are UTF-8 texts; a method "()V" takes none and
// returns "".
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace engine {

namespace host {
constexpr const char* kActivityClass = "quvora/QuvoraActivity";
constexpr const char* kPlumaClass = "quvora/exts/Pluma";
constexpr const char* kVoid = "()V";
constexpr const char* kTextToVoid = "(Ljava/lang/String;)V";
constexpr const char* kVoidToText = "()Ljava/lang/String;";
}  // namespace host

using HostArgs = std::vector<std::string>;
using HostMethod = std::function<std::string(const HostArgs& args)>;

class HostBridge {
 public:
  HostBridge() = default;
  HostBridge(const HostBridge&) = delete;
  HostBridge& operator=(const HostBridge&) = delete;
  // Stops being the current bridge.
  virtual ~HostBridge();

  // The bridge the host handed over at load time, or null.
  static HostBridge* current();
  static void setCurrent(HostBridge* bridge);

  // Registering an existing method replaces it.
  void registerStatic(const std::string& cls, const std::string& name, const std::string& signature, HostMethod method);
  // Returns whether it was there.
  bool removeStatic(const std::string& cls, const std::string& name, const std::string& signature);
  void removeAll() { methods_.clear(); }
  // A copy of the method (safe even if it is removed while it runs), or
  // nothing.
  std::optional<HostMethod> findStatic(const std::string& cls, const std::string& name,
                                       const std::string& signature) const;
  bool hasStatic(const std::string& cls, const std::string& name, const std::string& signature) const;
  std::size_t methodCount() const { return methods_.size(); }

  // Looks up and calls; nothing when the method is absent.
  std::optional<std::string> callStatic(const std::string& cls, const std::string& name, const std::string& signature,
                                        const HostArgs& args = {}) const;

 private:
  using Key = std::tuple<std::string, std::string, std::string>;
  std::map<Key, HostMethod> methods_;
};

// The desktop stand-in for the activity. Every call is logged (engine log)
// and recorded in calls() as "<method>" or "<method> <argument>".
//   destroyApp ()V                      → asks the director to end after
//                                         the current frame
//   destroyApp (Ljava/lang/String;)V    → logs the text, then the same
//   openWebBrowser, startQuvoraWebActivity (Ljava/lang/String;)V → log the URL
//   getPhonenumber, getIMEI, getUseragent ()Ljava/lang/String; → the
//                                         configured texts
//   quvora/exts/Pluma startMoreGameActivity (Ljava/lang/String;)V → log
class DesktopHostBridge : public HostBridge {
 public:
  struct Config {
    std::string phoneNumber = "13800000000";
    // Its first five characters choose the carrier proxy; this one chooses
    // none.
    std::string imei = "000000000000000";
    std::string userAgent = "desktop";
  };

  DesktopHostBridge();
  explicit DesktopHostBridge(Config config);

  const std::vector<std::string>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // How many times destroyApp asked for the end.
  int exitRequests() const { return exitRequests_; }

 private:
  void install();
  void requestExit();

  Config config_;
  std::vector<std::string> calls_;
  int exitRequests_ = 0;
};

}  // namespace engine
