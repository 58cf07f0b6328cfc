#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "online/qsgMessages.h"
#include "tests/online/online_fixture.h"

using namespace quvora;
using qvtest::toHex;

namespace {

class Messages : public qvtest::OnlineTest {
 protected:
  static std::string encoded(GSPBody& body) {
    GSProtocol p;
    p.setBody(&body);
    ByteVector out;
    EXPECT_TRUE(p.write(&out));
    return toHex(out);
  }
  // A successful reply to the given request, parsed as the client would.
  static void deliver(int16_t requestId, const qvtest::Bytes& body) {
    auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    request->setTag("GSPBID" + std::to_string(requestId));
    auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
    response->setSucceed(true);
    response->setResponseCode(200);
    response->getResponseData()->assign(body.begin(), body.end());
    GSConnection::sharedInstance()->receive(nullptr, response.get());
  }
};

struct EncodeCase {
  const char* name;
  int64_t userId;
  int channel;
  std::function<std::unique_ptr<GSPBody>()> make;
  const char* bytes;
};

TEST_F(Messages, EncodesEveryRequestByteForByte) {
  const EncodeCase cases[] = {
      {"login", 0, 2014, [] { return std::make_unique<qsgGSPUserLogin>(); },
       "EE 00 00 00 1C 03 EA 00 00 03 E9 00 00 07 D1 00 03 00 00 07 DE 00 02 31 33 00 02 78 78 00 02 75 61"},
      {"login, negative channel", 0, -5, [] { return std::make_unique<qsgGSPUserLogin>(); },
       "EE 00 00 00 1C 03 EA 00 00 03 E9 00 00 07 D1 00 03 00 00 00 00 00 02 31 33 00 02 78 78 00 02 75 61"},
      {"device info", 42, 2014, [] { return std::make_unique<qsgGSPUserDeviceInfo>(); },
       "EE 00 00 00 12 03 EC 00 00 00 00 00 00 00 2A 00 02 78 78 00 02 75 61"},
      {"progress", 9, 2014, [] { return std::make_unique<qsgGSPUserGameProgress>(2, 7, 0); },
       "EE 00 00 00 16 04 4C 00 00 00 00 00 00 00 09 00 00 00 02 00 00 00 07 00 00 00 00"},
      {"user data, text", 42, 2014, [] { return std::make_unique<qsgGSPUserData>(2, 3, 0, "ab"); },
       "EE 00 00 00 14 04 50 00 00 00 00 00 00 00 2A 00 02 00 00 00 03 00 02 61 62"},
      {"user data, int", 42, 2014, [] { return std::make_unique<qsgGSPUserData>(1, 3, 5); },
       "EE 00 00 00 14 04 50 00 00 00 00 00 00 00 2A 00 01 00 00 00 03 00 00 00 05"},
      {"user data, other kind", 42, 2014, [] { return std::make_unique<qsgGSPUserData>(7, 3, 5); },
       "EE 00 00 00 10 04 50 00 00 00 00 00 00 00 2A 00 07 00 00 00 03"},
      {"score", 42, 2014, [] { return std::make_unique<qsgGSPUserScore>(1, 1234); },
       "EE 00 00 00 10 04 52 00 00 00 00 00 00 00 2A 00 01 00 00 04 D2"},
      {"rank list", 42, 2014, [] { return std::make_unique<qsgGSPUserScoreRankList>(std::initializer_list<int>{7}); },
       "EE 00 00 00 0C 04 54 00 00 00 00 00 00 00 2A 00 01"},
  };
  for (const auto& c : cases) {
    qvSingleGame::applyLogin(c.userId, {});
    device.channel = c.channel;
    auto body = c.make();
    EXPECT_EQ(encoded(*body), c.bytes) << c.name;
  }
  EXPECT_EQ(service->count(), 0u);  // encoding sends nothing
}

TEST_F(Messages, RequestUrlAndRegisteredReplies) {
  qvSingleGame::applyLogin(-5, {});
  qsgGSPUserGameProgress body(2, 7, 0);
  EXPECT_EQ(body.getUrl(), "http://" + service->endpoint() + "/gsi?1001-1100--5");
  settings.setText(onlinekeys::kEndpoint, "");
  EXPECT_EQ(body.getUrl(), "");

  for (int16_t id : {1001, 1003, 1005, 1101, 1105, 1107}) {
    GSPBody* b = GSPBody::newBodyInstance(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->getId(), id);
    b->release();
  }
  EXPECT_EQ(GSPBody::newBodyInstance(1109), nullptr);
  EXPECT_EQ(qsgGSPUserScoreRankList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).count(), 10);
}

TEST(RankList, RecordEncodesKindAndBothValues) {
  qsgUserScoreRankList list;
  list.kind = 0x0102;
  list.value = 7;
  list.longValue = 0x0102030405060708;
  ByteVector out;
  ByteBuffer buf(&out);
  list.gspEncode(&buf);
  EXPECT_EQ(qvtest::toHex(out), "01 02 00 00 00 07 01 02 03 04 05 06 07 08");
}

TEST(RankList, RecordDecodesEntriesAndRefusesWhatTheBytesCannotHold) {
  const std::string head = "01 00 00 00 05 00 00 00 00 00 00 00 2A ";
  const std::string entry9 = "00 00 00 00 00 00 00 09 00 02 61 62 00 00 00 03 00 00 00 04";
  const std::string entry10 = "00 00 00 00 00 00 00 0A 00 00 00 00 00 05 FF FF FF FF";
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    bool error;    // the buffer's error state afterwards
    int value;     // 77: left as it was
    size_t users;  // 1: the entry put there before is still there
  } cases[] = {
      {"two entries", head + "00 00 00 02 " + entry9 + " " + entry10, true, false, 5, 2},
      {"flag not 1", "00 00 00 00 05", false, false, 77, 1},
      {"no entries", head + "00 00 00 00", true, false, 5, 0},
      {"negative count", head + "FF FF FF FF", true, false, 5, 0},
      {"cut inside the second entry", head + "00 00 00 02 " + entry9 + " 00 00 00", false, true, 5, 0},
      {"count beyond the bytes", head + "7F FF FF FF " + entry9, false, true, 5, 0},
      {"cut in the head", "01 00 00", false, true, 77, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qsgUserScoreRankList list;
    list.value = 77;
    list.users.push_back(engine::RefPtr<qsgUserScoreRankList::RankUser>::adopt(new qsgUserScoreRankList::RankUser()));
    ByteVector v = qvtest::hexChars(c.bytes);
    ByteBuffer in(&v);
    engine::LogCapture log;
    EXPECT_EQ(list.gspDecode(&in), c.ok);
    EXPECT_EQ(in.hasError(), c.error);
    EXPECT_EQ(list.value, c.value);
    EXPECT_EQ(list.users.size(), c.users);
    if (std::string(c.name) == "flag not 1") {
      EXPECT_EQ(in.position(), 1);
    }
    if (std::string(c.name) == "count beyond the bytes") {
      EXPECT_TRUE(log.contains("rank list claims"));
    }
    if (std::string(c.name) == "two entries") {
      EXPECT_EQ(list.longValue, 42);
      EXPECT_EQ(in.remaining(), 0);
      const auto& a = *list.users[0];
      const auto& b = *list.users[1];
      EXPECT_EQ(a.userId, 9);
      EXPECT_EQ(a.name, "ab");
      EXPECT_EQ(a.value1, 3);
      EXPECT_EQ(a.value2, 4);
      EXPECT_EQ(b.userId, 10);
      EXPECT_EQ(b.name, "");
      EXPECT_EQ(b.value1, 5);
      EXPECT_EQ(b.value2, -1);
    }
  }
}

// The variadic send: the first id always, then ids up to a 0, ten at most,
// posted with the before-send hook's flag set.
TEST_F(Messages, RankListSendTakesIdsUntilAZero) {
  struct Case {
    const char* name;
    std::function<bool()> send;
    std::vector<int> ids;
  } cases[] = {
      {"ended by 0", [] { return qsgGSPUserScoreRankList::send(3, 8, 0, 9); }, {3, 8}},
      {"first id 0 is kept", [] { return qsgGSPUserScoreRankList::send(0, 5, 0); }, {0, 5}},
      {"one id", [] { return qsgGSPUserScoreRankList::send(4); }, {4}},
      {"no 0 among twelve",
       [] { return qsgGSPUserScoreRankList::send(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12); },
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  std::vector<int> seen;
  bool flagSeen = false;
  GSConnection::sharedInstance()->setBeforeSend([&](GSConnection*, GSProtocol* frame, bool flag) {
    auto* body = dynamic_cast<qsgGSPUserScoreRankList*>(frame->body());
    ASSERT_NE(body, nullptr);
    for (int i = 0; i < body->count(); ++i) seen.push_back(body->id(i));
    flagSeen = flag;
  });
  size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    flagSeen = false;
    EXPECT_TRUE(c.send());
    EXPECT_EQ(seen, c.ids);
    EXPECT_TRUE(flagSeen);
    ++sent;
  }
  ASSERT_TRUE(settle());
  EXPECT_EQ(service->countOf(1108), sent);
  GSConnection::sharedInstance()->setBeforeSend(nullptr);
}

TEST_F(Messages, ConfirmationsAreKeptOnlyForReportedTypes) {
  settings.setInt(gameProgressKey(5), 4);
  qvtest::Bytes reply;
  for (int type : {0, 1, 2, 3, 4, 5, 9999})
    reply = qvtest::concat({reply, qvtest::frame(1101, qvtest::FrameWriter().i32(type).i32(3))});
  deliver(1100, reply);
  for (int type : {1, 2, 3, 5}) EXPECT_EQ(settings.getInt(gameProgressKey(type), -1), 3) << type;  // 5 went down from 4
  for (int type : {0, 4, 9999}) EXPECT_FALSE(settings.hasKey(gameProgressKey(type))) << type;
}

TEST_F(Messages, LoginReplyOutsideALoginIsIgnored) {
  const qvtest::Bytes login42 =
      qvtest::hex("EE 00 00 00 1A 03 EB 00 00 00 01 00 02 6F 6B 00 00 00 00 00 00 00 2A 00 01 00 01 61 00 01 31");
  deliver(1100, login42);
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
  // After purge a late login reply changes nothing either.
  qvSingleGame::purge();
  deliver(1002, login42);
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
  EXPECT_EQ(qvSingleGame::getConfig(), nullptr);
}

TEST(ServiceConfig, PropertiesAndLifecycle) {
  qvSingleGame::init(1001, 1);
  qsgConfig* config = qvSingleGame::getConfig();
  ASSERT_NE(config, nullptr);
  config->replace({{"n", "12abc"}, {"big", "99999999999"}, {"neg", "-99999999999"}, {"f", "2.5x"}, {"t", "v"}});
  EXPECT_EQ(config->getIntProperty("n", 7), 12);
  EXPECT_EQ(config->getIntProperty("absent", 7), 7);
  EXPECT_EQ(config->getIntProperty("big", 0), INT_MAX);
  EXPECT_EQ(config->getIntProperty("neg", 0), INT_MIN);
  EXPECT_FLOAT_EQ(config->getFloatProperty("f", 0.f), 2.5f);
  EXPECT_FLOAT_EQ(config->getFloatProperty("absent", 1.5f), 1.5f);
  EXPECT_EQ(config->getProperty("t", "d"), "v");
  EXPECT_EQ(config->getProperty("absent", "d"), "d");

  // A list cut short leaves the configuration as it was.
  ByteVector v = qvtest::hexChars("00 02 00 01 61 00 01 31");
  ByteBuffer in(&v);
  EXPECT_FALSE(config->gspDecode(&in));
  EXPECT_EQ(config->getProperty("t", "d"), "v");

  qvSingleGame::init(1001, 1);  // a second init replaces the configuration
  EXPECT_EQ(qvSingleGame::getConfig()->getProperty("t", "d"), "d");
  qvSingleGame::purge();
  EXPECT_EQ(qvSingleGame::getConfig(), nullptr);
  qvSingleGame::purge();
  EXPECT_EQ(qvSingleGame::debugLines().at(0), "serviceId: 1001");
  qvSingleGame::reset();
  GSPBody::clearRegistry();
}

TEST(ServiceConfig, EndpointValidation) {
  resetOnlineSettings();
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"127.0.0.1:8080", true},
      {"game.example:80", true},
      {"[::1]:9000", true},
      {"", false},
      {"host", false},
      {"host:", false},
      {":80", false},
      {"host:0", false},
      {"host:65536", false},
      {"host:80/x", false},
      {"http://host:80", false},
      {"user@host:80", false},
      {"host:80?a", false},
      {"host:80#f", false},
      {"ho st:80", false},
      {"host\n:80", false},
      {"host:8a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEndpoint(c.text), c.valid) << c.text;

  MemoryOnlineSettings s;
  setOnlineSettings(&s);
  s.setText(onlinekeys::kEndpoint, "evil.example:80/steal?");
  engine::LogCapture log;
  EXPECT_EQ(onlineEndpoint(), "");
  EXPECT_EQ(onlineEndpoint(), "");
  EXPECT_EQ(log.count("not a valid host:port"), 1u);
  resetOnlineSettings();
  EXPECT_EQ(maskForLog("123456789").find("1234"), std::string::npos);
}

}  // namespace
