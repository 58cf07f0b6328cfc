// What the online code needs from the rest of the game, kept behind two small
// seams that the application wires at start-up:
//
//  - OnlineSettings: integer and text settings. The confirmed progress keys
//    "QVSG_GAMEPROCESS_%i" live here, and so does the service's
//    configuration: endpoint, carrier proxies, time limits and reply cap.
//    Until the application installs its store, an in-memory one is used.
//  - OnlineDeviceInfo: the device strings the login sends, as the platform
//    bridge gives them. The default is the desktop's fallbacks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace quvora {

namespace onlinekeys {
// host:port of the game service; empty means online is off.
constexpr const char* kEndpoint = "onlineEndpoint";
// host:port of the carrier proxies for operator codes 1 and 2; empty: none.
constexpr const char* kProxyOperator1 = "onlineProxyOperator1";
constexpr const char* kProxyOperator2 = "onlineProxyOperator2";
// Time limits of one transfer, in seconds.
constexpr const char* kConnectTimeout = "onlineConnectTimeout";
constexpr const char* kTotalTimeout = "onlineTotalTimeout";
// The largest reply body accepted, in bytes.
constexpr const char* kReplyCap = "onlineReplyCap";
}  // namespace onlinekeys

constexpr int kDefaultConnectTimeout = 30;
constexpr int kDefaultTotalTimeout = 60;
constexpr int kDefaultReplyCap = 1 << 20;

class OnlineSettings {
 public:
  virtual ~OnlineSettings() = default;
  virtual int getInt(const std::string& key, int def) const = 0;
  // Sets without flushing.
  virtual void setInt(const std::string& key, int value) = 0;
  virtual std::string getText(const std::string& key, const std::string& def) const = 0;
  virtual bool hasKey(const std::string& key) const = 0;
};

class MemoryOnlineSettings : public OnlineSettings {
 public:
  int getInt(const std::string& key, int def) const override;
  void setInt(const std::string& key, int value) override;
  std::string getText(const std::string& key, const std::string& def) const override;
  bool hasKey(const std::string& key) const override;
  void setText(const std::string& key, const std::string& value);
  void clear() { values_.clear(); }
  size_t size() const { return values_.size(); }

 private:
  std::map<std::string, std::string> values_;
};

// The settings in use (render thread). The installed store is not owned;
// null restores the built-in in-memory one.
OnlineSettings& onlineSettings();
void setOnlineSettings(OnlineSettings* settings);
// Back to the state of a fresh process: the built-in in-memory settings,
// emptied and in use again, the fallback device strings, and no endpoint
// remembered as already logged (tests, so that no test depends on another).
void resetOnlineSettings();

struct OnlineDeviceInfo {
  int viewSizeType = 3;
  int channel = -1;
  std::string phoneNumber = "13";
  std::string deviceId = "xx";
  std::string userAgent = "android/800x480/0";
  // 1 and 2 pick a carrier proxy; anything else none.
  int teleOperator = 0;
};

// Null restores the fallbacks.
void setOnlineDeviceProvider(std::function<OnlineDeviceInfo()> provider);
OnlineDeviceInfo onlineDeviceInfo();

// The text's leading decimal integer (after optional blanks and sign),
// clamped to the int range; `noNumber` when it does not start with one.
int leadingInt(const std::string& text, int noNumber);

// Whether the text is host:port: a host of letters, digits, '.', '-' and
// '_' (or a bracketed IPv6 address) and a port of 1..65535. No scheme,
// path, query, fragment, user part, space or control character.
bool isValidEndpoint(const std::string& text);

// The configured endpoint when it is valid, else "" (online off). An
// invalid setting is logged once per distinct value.
std::string onlineEndpoint();

// A short form of an identifier for logs: its length and last two
// characters at most.
std::string maskForLog(const std::string& text);

}  // namespace quvora
