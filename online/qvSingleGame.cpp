#include "online/qvSingleGame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/text/truetype_label.h"
#include "framework/qvNode.h"
#include "framework/qvTexts.h"
#include "online/GSConnection.h"
#include "online/OnlineSettings.h"
#include "online/qsgMessages.h"

namespace quvora {

std::unique_ptr<qsgConfig> qvSingleGame::config_;
int qvSingleGame::serviceId_ = 0;
int qvSingleGame::serviceVersion_ = 0;
int64_t qvSingleGame::userId_ = 0;
bool qvSingleGame::deviceInfoDue_ = false;

namespace {
// Reports go out only once a login has given a user id; before that they
// are dropped.
void sendReport(GSPBody* body) {
  // The bodies are locals of the callers, so the pointer is good only during this call. The send's
  // result is dropped and no report is retried here.
  if (qvSingleGame::getUserId() != 0) GSConnection::sharedInstance()->send(body, false);
}
}  // namespace

std::string qsgConfig::getProperty(const std::string& key, const std::string& def) const {
  auto it = properties_.find(key);
  return it == properties_.end() ? def : it->second;
}

int qsgConfig::getIntProperty(const std::string& key, int def) const {
  auto it = properties_.find(key);
  // A text without a leading number reads as 0, as atoi gives.
  return it == properties_.end() ? def : leadingInt(it->second, 0);
}

float qsgConfig::getFloatProperty(const std::string& key, float def) const {
  auto it = properties_.find(key);
  if (it == properties_.end()) return def;
  return static_cast<float>(std::strtod(it->second.c_str(), nullptr));
}

bool qsgConfig::decodeProperties(ByteBuffer* in, Properties* out) {
  out->clear();
  const int n = in->readShort();
  // Each pair takes at least its two counts: a larger n cannot be there.
  if (in->hasError() || (n > 0 && n > in->remaining() / 4)) {
    in->setError();
    return false;
  }
  for (int i = 0; i < n; ++i) {
    std::string key = in->readUTF();
    std::string value = in->readUTF();
    if (in->hasError()) {
      out->clear();
      return false;
    }
    out->emplace(std::move(key), std::move(value));  // the first of a key stays
  }
  return true;
}

bool qsgConfig::gspDecode(ByteBuffer* in) {
  Properties next;
  if (!decodeProperties(in, &next)) return false;
  properties_ = std::move(next);
  return true;
}

void qvSingleGame::init(int serviceId, int serviceVersion) {
  config_ = std::make_unique<qsgConfig>();
  serviceId_ = serviceId;
  serviceVersion_ = serviceVersion;
  qsgGSPBody::configGSP();
}

void qvSingleGame::purge() { config_.reset(); }

void qvSingleGame::reset() {
  purge();
  serviceId_ = 0;
  serviceVersion_ = 0;
  userId_ = 0;
  deviceInfoDue_ = false;
}

void qvSingleGame::sendGSPUserLogin() {
  if (serviceId_ == 0) return;
  if (onlineEndpoint().empty()) return;  // online is off
  qsgGSPUserLogin body;
  if (GSConnection::sharedInstance()->send(&body, false)) deviceInfoDue_ = true;
}

void qvSingleGame::applyLogin(int64_t userId, qsgConfig::Properties properties) {
  if (!config_) return;
  userId_ = userId;
  config_->replace(std::move(properties));
  if (!deviceInfoDue_) return;  // at most one device information per login
  deviceInfoDue_ = false;
  qsgGSPUserDeviceInfo body;
  GSConnection::sharedInstance()->send(&body, false);
}

void qvSingleGame::sendGSPGameProgress(int type, int value, int force) {
  // Skips what the service has already confirmed: with 12 stored, 12 is not sent again but 13 is.
  // Nothing stored counts as 0, so a value of 0 or less goes out only with a non-zero force.
  if (force == 0 && onlineSettings().getInt(gameProgressKey(type), 0) >= value) return;
  qsgGSPUserGameProgress body(type, value, force);
  sendReport(&body);
}

void qvSingleGame::sendGSPGameIntData(int16_t, int key, int value) {
  qsgGSPUserData body(qsgGSPUserData::kIntKind, key, value);
  sendReport(&body);
}

void qvSingleGame::sendGSPGameStrData(int key, const std::string& text) {
  qsgGSPUserData body(qsgGSPUserData::kTextKind, key, 0, text);
  sendReport(&body);
}

void qvSingleGame::sendGSPUserScore(int scoreType, int score) {
  // The type travels as 16 bits, so it has to fit in that range.
  qsgGSPUserScore body(static_cast<int16_t>(scoreType), score);
  sendReport(&body);
}

std::vector<std::string> qvSingleGame::debugLines() {
  char line[64];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, quvora::texts::kDebugServiceIdFormat, serviceId_);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, quvora::texts::kDebugUserIdFormat, static_cast<long long>(userId_));
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, quvora::texts::kDebugChannelIdFormat, onlineDeviceInfo().channel);
  lines.emplace_back(line);
  return lines;
}

engine::Node* qvSingleGame::debugNode() {
  const std::vector<std::string> lines = debugLines();
  engine::TrueTypeLabel* labels[3];
  for (size_t i = 0; i < 3; ++i) {
    // The index is not checked, so debugLines() must keep giving at least three lines.
    labels[i] = engine::TrueTypeLabel::create(lines[i], "", 18);
    labels[i]->setColor(engine::Rgb::white());
  }
  return qvNode::CreateSplicedNode(2, 4, labels[0], labels[1], labels[2], nullptr);
}

}  // namespace quvora
