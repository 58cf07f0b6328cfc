// The game's whole view of the online service: service id and version, the
// user id the login returns, the service configuration, and one
// fire-and-forget send per kind of report. A report made before a login
// succeeded is dropped, not queued; nothing waits for an answer.
//
// With no valid endpoint setting the service is off: nothing is sent and
// nothing fails visibly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/ByteBuffer.h"

namespace engine {
class Node;
}

namespace quvora {

// The key-value configuration that the login reply fills.
class qsgConfig {
 public:
  using Properties = std::map<std::string, std::string>;

  std::string getProperty(const std::string& key, const std::string& def) const;
  // The text's leading decimal integer, clamped to the int range, or def.
  int getIntProperty(const std::string& key, int def) const;
  float getFloatProperty(const std::string& key, float def) const;
  // Replaces the content from a login reply's list (i16 n, n text pairs;
  // the first of a repeated key stays). On a short or broken list the
  // content is left as it was and false is returned.
  bool gspDecode(ByteBuffer* in);
  // Reads such a list into `out` without touching any configuration.
  static bool decodeProperties(ByteBuffer* in, Properties* out);
  void replace(Properties properties) { properties_ = std::move(properties); }
  const Properties& properties() const { return properties_; }

 private:
  Properties properties_;
};

class qvSingleGame {
 public:
  // A fresh configuration (replacing any earlier one), the ids, and the
  // response bodies registered.
  static void init(int serviceId, int serviceVersion);
  static void purge();
  static qsgConfig* getConfig() { return config_.get(); }
  static int getServiceId() { return serviceId_; }
  static int getServiceVersion() { return serviceVersion_; }
  static int64_t getUserId() { return userId_; }

  static void sendGSPUserLogin();
  static void sendGSPGameProgress(int type, int value, int force);
  static void sendGSPGameIntData(int16_t op, int key, int value);
  static void sendGSPGameIntDataSet(int key, int value) { sendGSPGameIntData(0, key, value); }
  static void sendGSPGameIntDataAdd(int key, int value) { sendGSPGameIntData(1, key, value); }
  static void sendGSPGameStrData(int key, const std::string& text);
  static void sendGSPUserScore(int scoreType, int score);

  // The lines of the debug display: "serviceId: %i", "userId: %lli",
  // "channelId: %i". For debug builds only: it shows the user id.
  static std::vector<std::string> debugLines();
  // Those lines as white labels of the default font at size 18, stacked in
  // a centred column 4 points apart (autoreleased). Nothing in the game
  // shows it; keep it out of release screens.
  static engine::Node* debugNode();

  // Applies a successful login reply (the login reply body calls it).
  static void applyLogin(int64_t userId, qsgConfig::Properties properties);
  // Back to the state before init (tests).
  static void reset();

 private:
  static std::unique_ptr<qsgConfig> config_;
  static int serviceId_;
  static int serviceVersion_;
  static int64_t userId_;
  // A login went out and its device information is still to be sent.
  static bool deviceInfoDue_;
};

}  // namespace quvora
