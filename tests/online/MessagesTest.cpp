#include <climits>
#include <functional>
#include <memory>

#include "engine/base/log.h"
#include "online/qsgMessages.h"
#include "tests/online/OnlineFixture.h"

using namespace quvora;
using qvtest::toHex;

namespace {

// Helpers for the two directions: encoded() turns a body into frame text, and deliver() feeds
// reply bytes in without a socket.
class Messages : public qvtest::OnlineTest {
 protected:
  // Returns the whole frame, marker and length included, not just the body's fields. A failed
  // write is reported with EXPECT because ASSERT macros cannot be used in a function that returns
  // a value.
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
    // The tag is the only place where the id of the answered request is set: 1100 becomes
    // "GSPBID1100". Whether a login reply may be applied depends on it.
    request->setTag("GSPBID" + std::to_string(requestId));
    auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
    response->setSucceed(true);
    response->setResponseCode(200);
    response->getResponseData()->assign(body.begin(), body.end());
    // A direct call, so callers can check the result right after deliver() returns, without
    // stepping frames.
    GSConnection::sharedInstance()->receive(nullptr, response.get());
  }
};

struct EncodeCase {
  const char* name;
  int64_t userId;
  int channel;
  // A factory and not a ready body: the table is built before the loop sets user id and channel,
  // and the body must be created after that to see the values of its own case.
  std::function<std::unique_ptr<GSPBody>()> make;
  const char* bytes;
};

// The length after EE counts the id and the fields but not the marker or itself. For "progress" it
// is 0x16 = 22: 2 bytes of id, 8 of user id and three 4-byte ints. A negative channel is written
// as 0. For user data the kind decides the tail: 2 writes a text, 1 writes an int, and 7 writes
// neither, which shortens the frame from 20 to 16.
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
    // Sets the user id directly, with no configuration pairs, so no login request has to be made.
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
  // The query is service id, body id and user id joined by dashes, so user id -5 gives two dashes
  // in a row.
  EXPECT_EQ(body.getUrl(), "http://" + service->endpoint() + "/gsi?1001-1100--5");
  settings.setText(onlinekeys::kEndpoint, "");
  EXPECT_EQ(body.getUrl(), "");

  // These bodies were registered by the init() call in the fixture's set-up. Each new instance
  // belongs to the caller, which has to release it.
  for (int16_t id : {1001, 1003, 1005, 1101, 1105, 1107}) {
    GSPBody* b = GSPBody::newBodyInstance(id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->getId(), id);
    b->release();
  }
  EXPECT_EQ(GSPBody::newBodyInstance(1109), nullptr);
  // Twelve ids are given and ten are kept, the same limit as in the variadic send.
  EXPECT_EQ(qsgGSPUserScoreRankList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).count(), 10);
}

TEST_F(Messages, ConfirmationsAreKeptOnlyForReportedTypes) {
  // Gives type 5 a higher value than the reply will confirm, to show that a confirmation
  // overwrites and does not keep the maximum.
  settings.setInt(gameProgressKey(5), 4);
  qvtest::Bytes reply;
  // Builds one reply of seven frames, each confirming value 3 for its type. The types that are not
  // kept stand between ones that are, so skipping one must not stop those after it.
  for (int type : {0, 1, 2, 3, 4, 5, 9999})
    reply = qvtest::concat({reply, qvtest::frame(1101, qvtest::FrameWriter().i32(type).i32(3))});
  deliver(1100, reply);
  for (int type : {1, 2, 3, 5}) EXPECT_EQ(settings.getInt(gameProgressKey(type), -1), 3) << type;  // 5 went down from 4
  for (int type : {0, 4, 9999}) EXPECT_FALSE(settings.hasKey(gameProgressKey(type))) << type;
}

TEST_F(Messages, LoginReplyOutsideALoginIsIgnored) {
  const qvtest::Bytes login42 = qvtest::hex("EE 00 00 00 1A 03 EB 00 00 00 01 00 02 6F 6B 00 00 00 00 00 00 00 2A 00 01 00 01 61 00 01 31");
  deliver(1100, login42);
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
  // After purge a late login reply changes nothing either.
  qvSingleGame::purge();
  deliver(1002, login42);
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
  EXPECT_EQ(qvSingleGame::getConfig(), nullptr);
}

// Number properties use the leading digits and ignore the rest, so "12abc" gives 12 and "2.5x"
// gives 2.5. Values outside the int range are held at INT_MAX or INT_MIN, and the default is
// returned for an absent key.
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
  // The service id outlives purge(), even when it is called twice; only the configuration is gone.
  // That is why reset() is still needed below.
  EXPECT_EQ(qvSingleGame::debugLines().at(0), "serviceId: 1001");
  qvSingleGame::reset();
  GSPBody::clearRegistry();
}

TEST(ServiceConfig, EndpointValidation) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"127.0.0.1:8080", true}, {"game.example:80", true}, {"[::1]:9000", true},
      {"", false}, {"host", false}, {"host:", false}, {":80", false}, {"host:0", false}, {"host:65536", false},
      {"host:80/x", false}, {"http://host:80", false}, {"user@host:80", false}, {"host:80?a", false},
      {"host:80#f", false}, {"ho st:80", false}, {"host\n:80", false}, {"host:8a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isValidEndpoint(c.text), c.valid) << c.text;

  MemoryOnlineSettings s;
  setOnlineSettings(&s);
  s.setText(onlinekeys::kEndpoint, "evil.example:80/steal?");
  engine::LogCapture log;
  EXPECT_EQ(onlineEndpoint(), "");
  EXPECT_EQ(onlineEndpoint(), "");
  EXPECT_EQ(log.count("not a valid host:port"), 1u);
  setOnlineSettings(nullptr);
  EXPECT_EQ(maskForLog("123456789").find("1234"), std::string::npos);
}

}  // namespace
