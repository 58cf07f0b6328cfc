/*
 * Turns reports into bytes and the service's replies into local state. A request writes its fields
 * in encode(), whose order is the wire format; a reply reads its fields in decode() and acts on
 * them in process(). An accepted login goes on to qvSingleGame::applyLogin, and a progress
 * confirmation goes to the online settings, where qvSingleGame::sendGSPGameProgress looks before
 * it reports again. The rank list classes at the end keep their own limits on how many ids and
 * entries they take.
 */
#include "online/qsgMessages.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "online/GSConnection.h"
#include "online/OnlineSettings.h"
#include "online/qvSingleGame.h"

namespace quvora {

// The confirmation handler writes under this key and qvSingleGame reads it, so both must get it
// from here. Type 3 gives "QVSG_GAMEPROCESS_3"; with another prefix the stored confirmations would
// no longer be found.
std::string gameProgressKey(int type) { return "QVSG_GAMEPROCESS_" + std::to_string(type); }

bool isReportedProgressType(int type) { return type == 1 || type == 2 || type == 3 || type == 5; }

std::string qsgGSPBody::getUrl() {
  const std::string endpoint = onlineEndpoint();
  if (endpoint.empty()) return std::string();
  char url[2048 + 1];
  // getId() is virtual, so the concrete message puts its own id in the query: a login for service
  // 7 with no user yet ends in "7-1002-0". An overlong endpoint is cut at the buffer's end.
  std::snprintf(url, sizeof url, "http://%s/gsi?%i-%i-%lli", endpoint.c_str(), qvSingleGame::getServiceId(),
                static_cast<int>(getId()), static_cast<long long>(qvSingleGame::getUserId()));
  return url;
}

void qsgGSPBody::configGSP() {
  // Only factories are registered, one for each reply; requests need none because the game builds
  // them itself.
  GSPBody::registerBody(&qsgGSPUserInvalid_::createInstance);
  GSPBody::registerBody(&qsgGSPUserLogin_::createInstance);
  GSPBody::registerBody(&qsgGSPUserDeviceInfo_::createInstance);
  GSPBody::registerBody(&qsgGSPUserGameProgress_::createInstance);
  GSPBody::registerBody(&qsgGSPUserData_::createInstance);
  GSPBody::registerBody(&qsgGSPUserScore_::createInstance);
}

void qsgGSPUserLogin::encode(ByteBuffer* out) {
  const OnlineDeviceInfo device = onlineDeviceInfo();
  out->writeInt(qvSingleGame::getServiceId());
  out->writeInt(qvSingleGame::getServiceVersion() + 2000);
  out->writeShort(static_cast<int16_t>(device.viewSizeType));
  out->writeInt(device.channel < 0 ? 0 : device.channel);
  out->writeUTF(device.phoneNumber);
  out->writeUTF(device.deviceId);
  out->writeUTF(device.userAgent);
}

void qsgGSPUserLogin_::decode(ByteBuffer* in) {
  m_result = in->readInt();
  m_message = in->readUTF();
  // A refused login ends after the message, so reading on would take bytes that are not part of
  // it. The user id then stays 0 and the properties stay empty.
  if (m_result <= 0 || in->hasError()) return;
  m_userId = in->readLong();
  // The result is not needed here: a broken list sets the buffer's error, and process() runs only
  // when the whole frame decoded.
  qsgConfig::decodeProperties(in, &m_properties);
}

void qsgGSPUserLogin_::process() {
  if (m_result <= 0) return;
  if (!qvSingleGame::getConfig()) return;  // purged: the reply came too late
  // Only the answer to a login may change the user id and configuration, so a login reply arriving
  // with any other answer is dropped.
  if (GSConnection::replyingTo() != gspid::kUserLogin) {
    engine::log("online: a login reply outside the answer to a login was ignored");
    return;
  }
  // The properties are moved out, so a reply can be applied only once.
  qvSingleGame::applyLogin(m_userId, std::move(m_properties));
}

void qsgGSPUserDeviceInfo::encode(ByteBuffer* out) {
  const OnlineDeviceInfo device = onlineDeviceInfo();
  out->writeLong(qvSingleGame::getUserId());
  out->writeUTF(device.deviceId);
  out->writeUTF(device.userAgent);
}

void qsgGSPUserGameProgress::encode(ByteBuffer* out) {
  out->writeLong(qvSingleGame::getUserId());
  out->writeInt(m_type);
  out->writeInt(m_value);
  out->writeInt(m_force);
}

void qsgGSPUserGameProgress_::decode(ByteBuffer* in) {
  m_type = in->readInt();
  m_value = in->readInt();
}

void qsgGSPUserGameProgress_::process() {
  // The type comes from the wire. Unchecked, any number, such as 4, would create a settings key of
  // its own.
  if (!isReportedProgressType(m_type)) {
    engine::log("online: a progress confirmation of unknown type %d was ignored", m_type);
    return;
  }
  // Deliberately without a flush: a lost confirmation only re-sends a report.
  onlineSettings().setInt(gameProgressKey(m_type), m_value);
}

void qsgGSPUserData::encode(ByteBuffer* out) {
  out->writeLong(qvSingleGame::getUserId());
  out->writeShort(m_kind);
  out->writeInt(m_key);
  // The kind decides what follows the key: an int, a text, or nothing for any other kind.
  if (m_kind == kIntKind) {
    out->writeInt(m_value);
  } else if (m_kind == kTextKind) {
    out->writeUTF(m_text);
  }
}

void qsgGSPUserScore::encode(ByteBuffer* out) {
  out->writeLong(qvSingleGame::getUserId());
  out->writeShort(m_scoreType);
  out->writeInt(m_score);
}

qsgGSPUserScoreRankList::qsgGSPUserScoreRankList(std::initializer_list<int> ids) {
  for (int id : ids) {
    if (m_count == kMaxIds) break;
    m_ids[m_count++] = id;
  }
}

void qsgGSPUserScoreRankList::encode(ByteBuffer* out) {
  out->writeLong(qvSingleGame::getUserId());
  out->writeShort(static_cast<int16_t>(m_count));
}

bool qsgGSPUserScoreRankList::sendIds(std::initializer_list<int> ids) {
  if (ids.size() == 0) return false;
  qsgGSPUserScoreRankList body({});
  for (auto it = ids.begin(); it != ids.end() && body.m_count < kMaxIds; ++it) {
    // The first id is kept even when it is 0; a later 0 ends the list. {3, 8, 0} keeps 3 and 8,
    // and {0, 5, 0, 7} keeps 0 and 5.
    if (it != ids.begin() && *it == 0) break;
    body.m_ids[body.m_count++] = *it;
  }
  return GSConnection::sharedInstance()->send(&body, true);
}

bool qsgUserScoreRankList::RankUser::gspEncode(ByteBuffer* in) {
  userId = in->readLong();
  name = in->readUTF();
  value1 = in->readInt();
  value2 = in->readInt();
  return !in->hasError();
}

void qsgUserScoreRankList::gspEncode(ByteBuffer* out) const {
  out->writeShort(kind);
  out->writeInt(value);
  out->writeLong(longValue);
}

bool qsgUserScoreRankList::gspDecode(ByteBuffer* in) {
  if (in->read() != 1) return false;
  const int32_t v = in->readInt();
  const int64_t lv = in->readLong();
  const int32_t n = in->readInt();
  users.clear();
  // The list is already cleared here, but value and longValue are still the old ones, so a header
  // cut short changes no number.
  if (in->hasError()) return false;
  value = v;
  longValue = lv;
  // The count comes from outside: it must fit in the bytes that are left
  // before anything is allocated for it.
  if (n <= 0) return true;  // an empty list
  // Dividing the bytes left avoids the overflow that multiplying a huge n could cause. An entry
  // takes at least 18 bytes, so 100 bytes allow 5 entries and a count of 6 is refused.
  if (n > in->remaining() / kLeastEntryBytes) {
    engine::log("online: a rank list claims %d entries in %d bytes; dropped", n, in->remaining());
    in->setError();
    return false;
  }
  users.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    auto user = engine::RefPtr<RankUser>::adopt(new RankUser());
    if (!user->gspEncode(in)) {
      // All or nothing: entries already read are dropped when a later one is cut short.
      users.clear();
      return false;
    }
    users.push_back(std::move(user));
  }
  return true;
}

}  // namespace quvora
