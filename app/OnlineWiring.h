// Hooks the online services into the game: their settings live in the
// engine's settings store, their device strings come from qvDevice and the
// channel, and the framework's shutdown purges the online facade.
#pragma once

#include <string>

#include "online/OnlineSettings.h"

namespace engine {
class SettingsStore;
}

namespace quvora::app {

// The online settings over a settings store: ints as "int", texts as
// "string" entries. Writes are not flushed here; they reach the disk with
// the store's next flush. Without a store, the shared one of the writable
// folder is used at each call.
class SettingsStoreOnlineSettings : public OnlineSettings {
 public:
  explicit SettingsStoreOnlineSettings(engine::SettingsStore* store = nullptr) : store_(store) {}
  int getInt(const std::string& key, int def) const override;
  void setInt(const std::string& key, int value) override;
  std::string getText(const std::string& key, const std::string& def) const override;
  bool hasKey(const std::string& key) const override;

 private:
  engine::SettingsStore& store() const;
  engine::SettingsStore* store_;
};

// The device strings the login sends, read from qvDevice and the channel.
OnlineDeviceInfo deviceInfoFromFramework();

// Installs the settings, the device provider and the shutdown purge (once
// the game launches). removeOnlineWiring puts the built-in defaults back.
void installOnlineWiring();
void removeOnlineWiring();

// The logo screen's hand-over to the online service: init(1001, 1), then
// the login. Returns at once; the answer or a failure never comes back
// here, and with no endpoint set nothing is sent.
void startOnlineLogin();

}  // namespace quvora::app
