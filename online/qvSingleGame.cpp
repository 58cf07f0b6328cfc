#include "online/qvSingleGame.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/log.h"
#include "engine/text/truetype_label.h"
#include "framework/qvNode.h"
#include "online/GSConnection.h"
#include "online/OnlineSettings.h"
#include "online/qsgMessages.h"

namespace quvora {

std::unique_ptr<qsgConfig> qvSingleGame::m_config;
int qvSingleGame::m_serviceId = 0;
int qvSingleGame::m_serviceVersion = 0;
int64_t qvSingleGame::m_userId = 0;
bool qvSingleGame::m_deviceInfoDue = false;

namespace {
// Reports go out only once a login has given a user id; before that they
// are dropped.
void sendReport(GSPBody* body) {
  if (qvSingleGame::getUserId() != 0) GSConnection::sharedInstance()->send(body, false);
}
}  // namespace

std::string qsgConfig::getProperty(const std::string& key, const std::string& def) const {
  auto it = m_properties.find(key);
  return it == m_properties.end() ? def : it->second;
}

int qsgConfig::getIntProperty(const std::string& key, int def) const {
  auto it = m_properties.find(key);
  // A text without a leading number reads as 0, as atoi gives.
  return it == m_properties.end() ? def : leadingInt(it->second, 0);
}

float qsgConfig::getFloatProperty(const std::string& key, float def) const {
  auto it = m_properties.find(key);
  if (it == m_properties.end()) return def;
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
  m_properties = std::move(next);
  return true;
}

void qvSingleGame::init(int serviceId, int serviceVersion) {
  m_config = std::make_unique<qsgConfig>();
  m_serviceId = serviceId;
  m_serviceVersion = serviceVersion;
  qsgGSPBody::configGSP();
}

void qvSingleGame::purge() { m_config.reset(); }

void qvSingleGame::reset() {
  purge();
  m_serviceId = 0;
  m_serviceVersion = 0;
  m_userId = 0;
  m_deviceInfoDue = false;
}

void qvSingleGame::sendGSPUserLogin() {
  if (m_serviceId == 0) return;
  if (onlineEndpoint().empty()) return;  // online is off
  qsgGSPUserLogin body;
  if (GSConnection::sharedInstance()->send(&body, false)) m_deviceInfoDue = true;
}

void qvSingleGame::applyLogin(int64_t userId, qsgConfig::Properties properties) {
  if (!m_config) return;
  m_userId = userId;
  m_config->replace(std::move(properties));
  if (!m_deviceInfoDue) return;  // at most one device information per login
  m_deviceInfoDue = false;
  qsgGSPUserDeviceInfo body;
  GSConnection::sharedInstance()->send(&body, false);
}

void qvSingleGame::sendGSPGameProgress(int type, int value, int force) {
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
  qsgGSPUserScore body(static_cast<int16_t>(scoreType), score);
  sendReport(&body);
}

std::vector<std::string> qvSingleGame::debugLines() {
  char line[64];
  std::vector<std::string> lines;
  std::snprintf(line, sizeof line, "serviceId: %i", m_serviceId);
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "userId: %lli", static_cast<long long>(m_userId));
  lines.emplace_back(line);
  std::snprintf(line, sizeof line, "channelId: %i", onlineDeviceInfo().channel);
  lines.emplace_back(line);
  return lines;
}

engine::Node* qvSingleGame::debugNode() {
  const std::vector<std::string> lines = debugLines();
  engine::TrueTypeLabel* labels[3];
  for (size_t i = 0; i < 3; ++i) {
    labels[i] = engine::TrueTypeLabel::create(lines[i], "", 18);
    labels[i]->setColor(engine::Rgb::white());
  }
  return qvNode::CreateSplicedNode(2, 4, labels[0], labels[1], labels[2], nullptr);
}

}  // namespace quvora
