// End to end against the loopback service: login, device information,
// progress reports, and every malformed or failed reply.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "online/qsgMessages.h"
#include "tests/online/online_fixture.h"

using namespace quvora;
using qvtest::Action;
using qvtest::Bytes;
using qvtest::hex;
using qvtest::LoopbackService;

namespace {

const char* kLogin42 = "EE 00 00 00 1A 03 EB 00 00 00 01 00 02 6F 6B 00 00 00 00 00 00 00 2A 00 01 00 01 61 00 01 31";
const char* k1101_2_5 = "EE 00 00 00 0A 04 4D 00 00 00 02 00 00 00 05";

class Service : public qvtest::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    GSConnection::sharedInstance()->setAfterReceive([this](GSConnection*, engine::Ref*, HttpResponse* r) {
      if (r) last = Outcome{r->isSucceed(), r->getResponseCode(), r->getErrorBuffer()};
    });
  }
  bool login() {
    qvSingleGame::sendGSPUserLogin();
    return settle();
  }
  struct Outcome {
    bool succeeded;
    int code;
    std::string error;
  };
  std::optional<Outcome> last;
};

TEST_F(Service, LoginDeviceInfoAndProgressEndToEnd) {
  service->setLoginPairs({{"a", "1"}});
  ASSERT_TRUE(login());
  EXPECT_EQ(qvSingleGame::getUserId(), 42);
  EXPECT_EQ(qvSingleGame::getConfig()->getProperty("a", ""), "1");
  ASSERT_TRUE(service->waitFor(2));
  ASSERT_TRUE(settle());
  auto got = service->received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].target, "/gsi?1001-1002-0");
  EXPECT_EQ(got[0].decodeError, "");
  EXPECT_EQ(got[0].fields, (std::vector<std::string>{"1001", "2001", "3", "2014", "13", "xx", "ua"}));
  EXPECT_EQ(got[0].headers.count("user-agent"), 0u);
  EXPECT_EQ(got[1].target, "/gsi?1001-1004-42");
  EXPECT_EQ(got[1].fields, (std::vector<std::string>{"42", "xx", "ua"}));

  // Only reports above the confirmed value go out.
  struct Step {
    int type, value, force;
    bool sent;
  } steps[] = {{2, 7, 0, true}, {2, 7, 0, false}, {2, 6, 0, false}, {2, 8, 0, true},
               {2, 3, 1, true}, {1, 1, 0, true},  {1, 0, 0, false}};
  for (const auto& s : steps) {
    const size_t before = service->countOf(1100);
    qvSingleGame::sendGSPGameProgress(s.type, s.value, s.force);
    ASSERT_TRUE(settle());
    ASSERT_EQ(service->countOf(1100), before + (s.sent ? 1 : 0)) << s.type << "/" << s.value;
    if (s.sent) {
      EXPECT_EQ(
          service->received().back().fields,
          (std::vector<std::string>{"42", std::to_string(s.type), std::to_string(s.value), std::to_string(s.force)}));
      EXPECT_EQ(settings.getInt(gameProgressKey(s.type), -1), s.value);  // confirmed by the echo
    }
  }
  // The other reports reach the service as well.
  qvSingleGame::sendGSPGameIntDataSet(3, 5);
  qvSingleGame::sendGSPGameStrData(3, "ab");
  qvSingleGame::sendGSPUserScore(1, 1234);
  ASSERT_TRUE(settle());
  ASSERT_TRUE(service->waitFor(service->count()));
  for (const auto& r : service->received()) EXPECT_EQ(r.decodeError, "") << r.bid;
  EXPECT_EQ(service->countOf(1104), 2u);
  EXPECT_EQ(service->countOf(1106), 1u);
}

TEST_F(Service, NothingGoesOutBeforeALoginOrWhileOffline) {
  qvSingleGame::sendGSPGameProgress(2, 5, 0);
  qvSingleGame::sendGSPGameIntDataAdd(1, 1);
  qvSingleGame::sendGSPGameStrData(1, "x");
  qvSingleGame::sendGSPUserScore(1, 1);
  EXPECT_FALSE(settings.hasKey(gameProgressKey(2)));

  for (const char* endpoint : {"", "127.0.0.1:80/x?"}) {
    settings.setText(onlinekeys::kEndpoint, endpoint);
    qvSingleGame::sendGSPUserLogin();
    EXPECT_FALSE(GSConnection::sharedInstance()->isConnectting());
  }
  qvSingleGame::reset();  // service id 0: no login at all
  settings.setText(onlinekeys::kEndpoint, service->endpoint());
  qvSingleGame::sendGSPUserLogin();
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(service->count(), 0u);
}

TEST_F(Service, ServerDownLeavesTheGameOffline) {
  settings.setText(onlinekeys::kEndpoint, "127.0.0.1:" + std::to_string(LoopbackService::closedPort()));
  engine::LogCapture log;
  // The logo screen's hand-over: init, login, and on without waiting.
  qvSingleGame::init(1001, 1);
  qvSingleGame::sendGSPUserLogin();
  EXPECT_TRUE(GSConnection::sharedInstance()->isConnectting());
  ASSERT_TRUE(settle());
  ASSERT_TRUE(last);
  EXPECT_FALSE(last->succeeded);
  EXPECT_EQ(last->code, -1);
  EXPECT_FALSE(last->error.empty());
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
  EXPECT_EQ(log.count("online: body 1002 failed (HTTP -1)"), 1u);
  qvSingleGame::sendGSPGameProgress(2, 5, 0);
  EXPECT_FALSE(GSConnection::sharedInstance()->isConnectting());
}

TEST_F(Service, DeviceInfoGoesThroughTheCarrierProxy) {
  LoopbackService proxy;
  device.teleOperator = 1;
  settings.setText(onlinekeys::kProxyOperator1, proxy.endpoint());
  GSConnection::purgeSharedInstance();  // a new connection picks the proxy
  HttpClient::destroyInstance();
  ASSERT_TRUE(login());
  ASSERT_TRUE(proxy.waitFor(1));
  ASSERT_TRUE(settle());
  qvSingleGame::sendGSPGameProgress(2, 1, 0);
  ASSERT_TRUE(settle());
  EXPECT_EQ(service->countOf(1002), 1u);
  EXPECT_EQ(service->countOf(1100), 1u);
  EXPECT_EQ(service->countOf(1004), 0u);
  ASSERT_EQ(proxy.countOf(1004), 1u);
  EXPECT_TRUE(proxy.received()[0].absoluteForm);
  EXPECT_EQ(proxy.received()[0].target, "http://" + service->endpoint() + "/gsi?1001-1004-42");
}

TEST_F(Service, ConnectionCountsRequestsInFlightAndStampsReplies) {
  int64_t now = 1000000;
  GSConnection* c = GSConnection::sharedInstance();
  c->setClock([&] { return now; });
  EXPECT_FALSE(c->accessFailBy(10));
  service->addRule(1002, 0, Action::reply(500, hex(kLogin42)));
  qvSingleGame::sendGSPUserLogin();
  qvSingleGame::sendGSPUserLogin();
  EXPECT_EQ(c->inFlight(), 2);
  ASSERT_TRUE(pumpUntil([&] { return c->inFlight() == 1; }));
  EXPECT_TRUE(c->isConnectting());  // the second is still out
  ASSERT_TRUE(settle());
  EXPECT_EQ(c->lastReceiveTime(), now);
  now += 9000;
  EXPECT_FALSE(c->accessFailBy(10));
  now += 2000;
  EXPECT_TRUE(c->accessFailBy(10));
  EXPECT_EQ(qvSingleGame::getUserId(), 0);
}

struct ReplyCase {
  const char* name;
  int bid;          // the request whose reply is scripted: 1002 or 1100
  bool loginFirst;  // a good login (uid 42, a=1) before it
  Action action;
  bool succeeded;
  int code;
  int64_t uid;
  const char* configA;  // the value of "a" afterwards, "" for none
  size_t deviceInfos;   // 1004 requests at the service
  int progress2;        // "QVSG_GAMEPROCESS_2" afterwards, -1 for none
  bool dropLogged;      // the rest of the reply was dropped with a log line
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

Action body200(const std::string& h) { return Action::reply(200, hex(h)); }
Action body200(Bytes b) { return Action::reply(200, std::move(b)); }

const ReplyCase kReplyCases[] = {
    // Transfers that fail.
    {"F2 stalled", 1002, false, Action::stall(3000), false, -1, 0, "", 0, -1, false},
    {"F3 trickled", 1002, false, Action::trickle(31, 1000), false, -1, 0, "", 0, -1, false},
    {"F4 500 with a login", 1002, false, Action::reply(500, hex(kLogin42)), false, 500, 0, "", 0, -1, false},
    {"F5 404", 1002, false, Action::reply(404, {}), false, 404, 0, "", 0, -1, false},
    {"F5 302", 1002, false, Action::reply(302, {}, {"Location: http://127.0.0.1:1/x"}), false, 302, 0, "", 0, -1,
     false},
    {"F6 closed", 1002, false, Action::closeNow(), false, -1, 0, "", 0, -1, false},
    {"F7 cut short", 1002, false,
     Action::rawText("HTTP/1.1 200 OK\r\nContent-Length: 31\r\n\r\n" + std::string("\xEE\0\0\0\x1A\x03\xEB\0\0\0", 10)),
     false, -1, 0, "", 0, -1, false},
    {"F19 8 MiB", 1002, false, Action::reply(200, Bytes(8 << 20, 0xEE)), false, -1, 0, "", 0, -1, false},
    // Replies that are malformed.
    {"F8 four bytes", 1002, false, body200("EE 00 00 00"), true, 200, 0, "", 0, -1, true},
    {"F9 wrong marker", 1002, false, body200(std::string("EF 00 00 00 02 03 E9 ") + kLogin42), true, 200, 0, "", 0, -1,
     true},
    {"F10 declared past the end", 1002, false, body200("EE 00 00 00 10 03 EB 00"), true, 200, 0, "", 0, -1, true},
    {"F11 0x7FFFFFFF", 1002, false, body200("EE 7F FF FF FF 03 EB 00 00"), true, 200, 0, "", 0, -1, true},
    {"F11 negative", 1002, false, body200("EE FF FF FF FF 03 EB"), true, 200, 0, "", 0, -1, true},
    {"F11 INT_MIN", 1002, false, body200("EE 80 00 00 00 03 EB 00"), true, 200, 0, "", 0, -1, true},
    {"F12 L = 0", 1002, false, body200(std::string("EE 00 00 00 00 ") + kLogin42), true, 200, 0, "", 0, -1, true},
    {"F16 text past the frame", 1002, false, body200("EE 00 00 00 0A 03 EB 00 00 00 01 00 10 41 42"), true, 200, 0, "",
     0, -1, true},
    {"F17 configuration cut short", 1002, false,
     body200("EE 00 00 00 18 03 EB 00 00 00 01 00 00 00 00 00 00 00 00 00 2A 00 02 00 01 61 00 01 31"), true, 200, 0,
     "", 0, -1, true},
    {"F18 count 32767, no pairs", 1002, true,
     body200(qvtest::frame(1003, qvtest::FrameWriter().i32(1).text("").i64(77).i16(32767))), true, 200, 42, "1", 1, -1,
     true},
    // Replies that are sound.
    {"F13 unknown id skipped", 1100, true, body200(std::string("EE 00 00 00 02 77 77 ") + k1101_2_5), true, 200, 42,
     "1", 1, 5, false},
    {"F14 unregistered 1109 skipped", 1002, false, body200(std::string("EE 00 00 00 04 04 55 00 00 ") + kLogin42), true,
     200, 42, "1", 1, -1, false},
    {"F15 login then confirmation", 1002, false, body200(std::string(kLogin42) + " " + k1101_2_5), true, 200, 42, "1",
     1, 5, false},
    {"F20 unknown progress type", 1100, true, body200(qvtest::frame(1101, qvtest::FrameWriter().i32(9999).i32(5))),
     true, 200, 42, "1", 1, -1, false},
    {"F22 empty body", 1002, false, body200(Bytes()), true, 200, 0, "", 0, -1, false},
    {"refused login", 1002, false, body200("EE 00 00 00 0A 03 EB 00 00 00 00 00 02 6E 6F"), true, 200, 0, "", 0, -1,
     false},
    {"first of a repeated key", 1002, false,
     body200(
         "EE 00 00 00 1E 03 EB 00 00 00 01 00 00 00 00 00 00 00 00 00 2A 00 02 00 01 61 00 01 31 00 01 61 00 01 32"),
     true, 200, 42, "1", 1, -1, false},
    {"two logins, one device info", 1002, false,
     body200(qvtest::concat(
         {hex(kLogin42),
          qvtest::frame(1003, qvtest::FrameWriter().i32(1).text("").i64(43).i16(1).text("a").text("2"))})),
     true, 200, 43, "2", 1, -1, false},
    {"confirmation lowers the value", 1100, true, body200(qvtest::frame(1101, qvtest::FrameWriter().i32(2).i32(3))),
     true, 200, 42, "1", 1, 3, false},
};

class ReplyFaults : public Service, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ReplyFaults, AppliesOnlyWhatIsSound) {
  const ReplyCase& c = GetParam();
  service->setLoginPairs({{"a", "1"}});
  if (c.bid == 1100) settings.setInt(gameProgressKey(2), 4);
  if (c.loginFirst) {
    ASSERT_TRUE(login());
    ASSERT_TRUE(service->waitFor(2));
    ASSERT_TRUE(settle());
    ASSERT_EQ(qvSingleGame::getUserId(), 42);
  }
  service->addRule(c.bid, c.bid == 1002 && c.loginFirst ? 2 : 1, c.action);
  engine::LogCapture log;
  if (c.bid == 1002) {
    qvSingleGame::sendGSPUserLogin();
  } else {
    qvSingleGame::sendGSPGameProgress(2, 6, 0);
  }
  ASSERT_TRUE(settle());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->succeeded, c.succeeded);
  EXPECT_EQ(last->code, c.code);
  if (!c.succeeded && c.code == -1) {
    EXPECT_FALSE(last->error.empty());
    EXPECT_EQ(log.count("failed (HTTP -1)"), 1u);
  }
  if (c.succeeded) {
    EXPECT_EQ(last->error, "");
  }
  if (std::string(c.name).rfind("F2 ", 0) == 0 || std::string(c.name).rfind("F3 ", 0) == 0) {
    EXPECT_NE(last->error.find("timed out"), std::string::npos) << last->error;
  }
  EXPECT_EQ(qvSingleGame::getUserId(), c.uid);
  EXPECT_EQ(qvSingleGame::getConfig()->getProperty("a", ""), c.configA);
  ASSERT_TRUE(settle());
  EXPECT_EQ(service->countOf(1004), c.deviceInfos);
  if (c.progress2 < 0 && c.bid == 1002) {
    EXPECT_FALSE(settings.hasKey(gameProgressKey(2)));
  } else if (c.progress2 >= 0) {
    EXPECT_EQ(settings.getInt(gameProgressKey(2), -1), c.progress2);
  } else {
    EXPECT_EQ(settings.getInt(gameProgressKey(2), -1), 4);
  }
  EXPECT_FALSE(settings.hasKey(gameProgressKey(9999)));
  EXPECT_EQ(log.count("dropped from byte"), c.dropLogged ? 1u : 0u);
  // No log line carries the user id or a device string.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("gsi?"), std::string::npos) << line;
    EXPECT_EQ(line.find("42"), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, ReplyFaults, ::testing::ValuesIn(kReplyCases),
                         [](const ::testing::TestParamInfo<ReplyCase>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p) n += std::isalnum(*p) ? *p : '_';
                           return n;
                         });

}  // namespace
