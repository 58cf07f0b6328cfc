#include "online/OnlineSettings.h"

#include <climits>
#include <cstdlib>

#include "engine/base/log.h"

namespace quvora {

int leadingInt(const std::string& text, int noNumber) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the start when it finds no digits: "abc" gives noNumber, while "12abc"
  // gives 12.
  if (end == text.c_str()) return noNumber;
  // Where long is wider than int, a text such as "99999999999" would otherwise be cut to an
  // unrelated value.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int MemoryOnlineSettings::getInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : leadingInt(it->second, def);
}

void MemoryOnlineSettings::setInt(const std::string& key, int value) { values_[key] = std::to_string(value); }

std::string MemoryOnlineSettings::getText(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

bool MemoryOnlineSettings::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void MemoryOnlineSettings::setText(const std::string& key, const std::string& value) { values_[key] = value; }

namespace {
MemoryOnlineSettings& builtinSettings() {
  static MemoryOnlineSettings settings;
  return settings;
}
OnlineSettings* g_settings = nullptr;
std::function<OnlineDeviceInfo()> g_deviceProvider;
std::string g_lastBadEndpoint;

bool isHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}
bool isHexOrColon(char c) {
  return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' || c == '.';
}
}  // namespace

OnlineSettings& onlineSettings() { return g_settings ? *g_settings : builtinSettings(); }
void setOnlineSettings(OnlineSettings* settings) { g_settings = settings; }

void resetOnlineSettings() {
  g_settings = nullptr;
  builtinSettings().clear();
  g_deviceProvider = nullptr;
  g_lastBadEndpoint.clear();
}

void setOnlineDeviceProvider(std::function<OnlineDeviceInfo()> provider) { g_deviceProvider = std::move(provider); }

OnlineDeviceInfo onlineDeviceInfo() { return g_deviceProvider ? g_deviceProvider() : OnlineDeviceInfo(); }

bool isValidEndpoint(const std::string& text) {
  if (text.empty() || text.size() > 255) return false;
  // The last colon separates the port, so "[::1]:80" splits into "[::1]" and "80".
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  const std::string host = text.substr(0, colon);
  const std::string port = text.substr(colon + 1);
  // Five digits are enough for 65535 and keep the strtol result far from overflow.
  if (port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  const long p = std::strtol(port.c_str(), nullptr, 10);
  if (p < 1 || p > 65535) return false;
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']') return false;
    for (size_t i = 1; i + 1 < host.size(); ++i)
      if (!isHexOrColon(host[i])) return false;
    return true;
  }
  // An IPv6 address without brackets fails below, because isHostChar() does not accept a colon.
  if (host.front() == '-' || host.front() == '.') return false;
  for (char c : host)
    if (!isHostChar(c)) return false;
  return true;
}

std::string onlineEndpoint() {
  const std::string value = onlineSettings().getText(onlinekeys::kEndpoint, "");
  if (value.empty()) return value;
  if (isValidEndpoint(value)) return value;
  if (value != g_lastBadEndpoint) {
    g_lastBadEndpoint = value;
    engine::log("online: the endpoint setting is not a valid host:port; the online service stays off");
  }
  return std::string();
}

// "abcdef" becomes "<6 chars ...ef>". A text of four characters or fewer shows only its length,
// since two characters would give away half of it or more.
std::string maskForLog(const std::string& text) {
  std::string out = "<" + std::to_string(text.size()) + " chars";
  if (text.size() > 4) out += " ..." + text.substr(text.size() - 2);
  return out + ">";
}

}  // namespace quvora
