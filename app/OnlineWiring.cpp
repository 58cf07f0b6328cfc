#include "app/OnlineWiring.h"

#include "engine/platform/settings_store.h"
#include "framework/qvDevice.h"
#include "online/qvSingleGame.h"

namespace quvora::app {

namespace {
constexpr int kServiceId = 1001;
constexpr int kServiceVersion = 1;
}  // namespace

engine::SettingsStore& SettingsStoreOnlineSettings::store() const {
  return store_ ? *store_ : engine::SettingsStore::instance();
}

int SettingsStoreOnlineSettings::getInt(const std::string& key, int def) const { return store().getInt(key, def); }

void SettingsStoreOnlineSettings::setInt(const std::string& key, int value) { store().setInt(key, value); }

std::string SettingsStoreOnlineSettings::getText(const std::string& key, const std::string& def) const {
  return store().getString(key, def);
}

bool SettingsStoreOnlineSettings::hasKey(const std::string& key) const { return store().hasKey(key); }

OnlineDeviceInfo deviceInfoFromFramework() {
  const qvDevice* device = qvDevice::getDevice();
  OnlineDeviceInfo info;
  info.viewSizeType = device->viewSizeType;
  info.channel = getChannel();
  info.phoneNumber = qvDevice::getPhonenumber();
  info.deviceId = qvDevice::getIMEI();
  info.userAgent = device->getUseragent();
  info.teleOperator = qvDevice::getTeleOperator();
  return info;
}

void installOnlineWiring() {
  // Static because setOnlineSettings receives just an address, which has to stay valid after this
  // function returns.
  static SettingsStoreOnlineSettings settings;
  setOnlineSettings(&settings);
  // Passed as a function, so the device strings are read when the provider is called and not at
  // installation.
  setOnlineDeviceProvider(deviceInfoFromFramework);
  setQuvoraEndHook([] { qvSingleGame::purge(); });
}

void removeOnlineWiring() {
  setQuvoraEndHook(nullptr);
  setOnlineDeviceProvider(nullptr);
  setOnlineSettings(nullptr);
}

void startOnlineLogin() {
  // The service id and version have to be set before the login request is made.
  qvSingleGame::init(kServiceId, kServiceVersion);
  qvSingleGame::sendGSPUserLogin();
}

}  // namespace quvora::app
