#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/online/online_fixture.h"

using namespace quvora;
using qvtest::Action;
using qvtest::LoopbackService;

namespace {

// Receives responses on the render thread and keeps what it saw.
class Catcher : public engine::Ref {
 public:
  struct Seen {
    std::string tag;
    bool succeeded;
    int code;
    std::string body;
    std::string error;
    uint64_t frame;
  };
  void onResponse(engine::Ref*, void* data) {
    auto* r = static_cast<HttpResponse*>(data);
    seen.push_back({r->getHttpRequest()->getTag(), r->isSucceed(), r->getResponseCode(),
                    std::string(r->responseData().begin(), r->responseData().end()), r->getErrorBuffer(), *frames});
  }
  std::vector<Seen> seen;
  const uint64_t* frames = nullptr;
};

class Http : public qvtest::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    catcher = engine::RefPtr<Catcher>::adopt(new Catcher());
    catcher->frames = &frameNo;
    client = HttpClient::getInstance();
    client->applySettings(settings);
  }
  void TearDown() override {
    HttpClient::destroyInstance();
    catcher.reset();
    OnlineTest::TearDown();
  }
  engine::RefPtr<HttpRequest> request(int type, const std::string& url, const std::string& tag = "t") {
    auto r = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
    r->setRequestType(type);
    r->setUrl(url);
    r->setTag(tag);
    r->setRequestData("EE", 2);
    r->setResponseCallback(catcher.get(), httpCallback(&Catcher::onResponse));
    return r;
  }
  std::string gsi(int bid, int port = 0) {
    return "http://127.0.0.1:" + std::to_string(port ? port : service->port()) + "/gsi?1001-" + std::to_string(bid) +
           "-0";
  }
  void step() {
    ++frameNo;
    frame();
  }
  bool waitSeen(size_t n) {
    return pumpUntil([&] {
      ++frameNo;
      return catcher->seen.size() >= n;
    });
  }

  HttpClient* client = nullptr;
  engine::RefPtr<Catcher> catcher;
  uint64_t frameNo = 0;
};

struct StatusCase {
  const char* name;
  int bid;
  Action action;
  bool closedPort;
  bool succeeded;
  int code;
  size_t bodySize;
  const char* errorHas;  // "" = empty error text, null = any non-empty
};

TEST_F(Http, OutcomeOfEachKindOfAnswer) {
  const StatusCase cases[] = {
      {"200 with 12 bytes", 1, Action::reply(200, qvtest::Bytes(12, 7)), false, true, 200, 12, ""},
      {"404", 2, Action::reply(404, {}), false, false, 404, 0, ""},
      {"500", 3, Action::reply(500, qvtest::hex("EE 00 00 00 02 03 E9")), false, false, 500, 7, ""},
      {"closed port", 4, Action::normal(), true, false, -1, 0, nullptr},
      {"stalled past the limit", 5, Action::stall(3000), false, false, -1, 0, "timed out"},
      {"trickled past the limit", 6, Action::trickle(31, 1000), false, false, -1, 0, "timed out"},
      {"closed at once", 7, Action::closeNow(), false, false, -1, 0, nullptr},
      {"cut short", 8, Action::rawText("HTTP/1.1 200 OK\r\nContent-Length: 31\r\nConnection: close\r\n\r\n0123456789"),
       false, false, -1, 0, nullptr},
      {"over the reply cap", 9, Action::reply(200, qvtest::Bytes(2 << 20, 1)), false, false, -1, 0, "larger"},
  };
  const int closed = LoopbackService::closedPort();
  for (const auto& c : cases) {
    service->addRule(c.bid, 0, c.action);
    catcher->seen.clear();
    ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(c.bid, c.closedPort ? closed : 0), c.name)));
    ASSERT_TRUE(waitSeen(1)) << c.name;
    const auto& s = catcher->seen[0];
    EXPECT_EQ(s.tag, c.name);
    EXPECT_EQ(s.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(s.code, c.code) << c.name;
    EXPECT_EQ(s.body.size(), c.bodySize) << c.name;
    if (!c.errorHas) {
      EXPECT_FALSE(s.error.empty()) << c.name;
    } else if (!*c.errorHas) {
      EXPECT_EQ(s.error, "") << c.name;
    } else {
      EXPECT_NE(s.error.find(c.errorHas), std::string::npos) << c.name << ": " << s.error;
    }
  }
}

TEST_F(Http, ProxyIsUsedOnlyWhenAskedForAndSet) {
  LoopbackService proxy;
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(LoopbackService::closedPort())).c_str(), 1);
  setenv("HTTP_PROXY", ("http://127.0.0.1:" + std::to_string(LoopbackService::closedPort())).c_str(), 1);

  struct Case {
    bool useProxy;
    const char* proxyAddress;
    bool viaProxy;
  } cases[] = {{false, "set", false}, {true, "", false}, {true, "set", true}, {false, "", false}};
  for (const auto& c : cases) {
    client->setProxy(*c.proxyAddress ? proxy.endpoint() : "");
    const size_t direct = service->count(), proxied = proxy.count();
    auto r = request(HttpRequest::kPost, gsi(1100));
    r->setUseProxy(c.useProxy);
    catcher->seen.clear();
    ASSERT_TRUE(c.useProxy ? client->sendInNewThread(r) : client->send(r));
    ASSERT_TRUE(waitSeen(1));
    EXPECT_EQ(service->count() - direct, c.viaProxy ? 0u : 1u);
    EXPECT_EQ(proxy.count() - proxied, c.viaProxy ? 1u : 0u);
    if (c.viaProxy) {
      const auto got = proxy.received().back();
      EXPECT_TRUE(got.absoluteForm);
      EXPECT_EQ(got.target, gsi(1100));
    } else {
      EXPECT_FALSE(service->received().back().absoluteForm);
    }
  }
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
}

TEST_F(Http, GetFollowsRedirectsAndPostDoesNot) {
  ASSERT_TRUE(client->send(request(HttpRequest::kGet, "http://" + service->endpoint() + "/redirect")));
  ASSERT_TRUE(waitSeen(1));
  EXPECT_NE(catcher->seen[0].code, -1);  // the service answered
  EXPECT_EQ(catcher->seen[0].body, "final");

  service->addRule(1100, 0, Action::reply(302, {}, {"Location: http://" + service->endpoint() + "/final"}));
  const size_t before = service->count();
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100))));
  ASSERT_TRUE(waitSeen(2));
  EXPECT_FALSE(catcher->seen[1].succeeded);
  EXPECT_EQ(catcher->seen[1].code, 302);
  EXPECT_EQ(service->count(), before + 1);
}

TEST_F(Http, DeliversOneResponsePerFrameInQueueOrder) {
  EXPECT_TRUE(client->isDispatcherPaused());
  for (const char* tag : {"a", "b", "c"}) ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), tag)));
  // Let all three finish without stepping a frame.
  ASSERT_TRUE(service->waitFor(3));
  for (int i = 0; i < 500 && client->queuedResponses() < 3; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(client->queuedResponses(), 3u);
  for (size_t i = 1; i <= 3; ++i) {
    step();
    ASSERT_EQ(catcher->seen.size(), i);
    EXPECT_EQ(catcher->seen[i - 1].frame, frameNo);
    EXPECT_EQ(client->isDispatcherPaused(), i == 3);
  }
  EXPECT_EQ(catcher->seen[0].tag, "a");
  EXPECT_EQ(catcher->seen[1].tag, "b");
  EXPECT_EQ(catcher->seen[2].tag, "c");
  step();
  EXPECT_EQ(catcher->seen.size(), 3u);
}

TEST_F(Http, NoResponseIsStrandedWhileTheDispatcherPauses) {
  constexpr size_t kCount = 40;
  for (size_t i = 0; i < kCount; ++i) {
    ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), std::to_string(i))));
    // Frames run while responses land, so pauses and appends interleave.
    step();
  }
  ASSERT_TRUE(waitSeen(kCount));
  for (size_t i = 0; i < kCount; ++i) EXPECT_EQ(catcher->seen[i].tag, std::to_string(i));
  step();
  EXPECT_TRUE(client->isDispatcherPaused());
  EXPECT_EQ(client->queuedResponses(), 0u);
}

TEST_F(Http, DestroyingTheClientJoinsItsThreadsAndDropsTheirWork) {
  service->addRule(1100, 0, Action::stall(1500));
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "slow")));
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "queued")));
  auto proxied = request(HttpRequest::kPost, gsi(1100), "own thread");
  ASSERT_TRUE(client->sendInNewThread(proxied));
  proxied.reset();
  ASSERT_TRUE(service->waitFor(2));
  HttpClient::destroyInstance();
  for (int i = 0; i < 5; ++i) frame();  // leftover wake-ups find no client
  EXPECT_TRUE(catcher->seen.empty());
  EXPECT_EQ(catcher->retainCount(), 1u);  // every request let go of its target

  // A new client starts afresh.
  client = HttpClient::getInstance();
  client->applySettings(settings);
  service->addRule(1104, 0, Action::normal());
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1001))));
  ASSERT_TRUE(waitSeen(1));
}

TEST_F(Http, StoppingAbortsTheTransfersInFlightAndLogsEveryRequestDropped) {
  // A service that takes the requests and never answers, under time limits
  // far beyond the test: only an abort ends these transfers.
  service->addRule(1100, 0, Action::stall(120000));
  client->setTimeoutForRead(600);
  client->setTimeoutForConnect(600);
  engine::LogCapture logs;
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "in flight")));
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "queued")));
  ASSERT_TRUE(client->sendInNewThread(request(HttpRequest::kPost, gsi(1100), "own thread")));
  ASSERT_TRUE(service->waitFor(2));
  HttpClient::destroyInstance();
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_TRUE(catcher->seen.empty());
  EXPECT_EQ(catcher->retainCount(), 1u);
  EXPECT_EQ(logs.count("dropped at shutdown"), 3u);
  EXPECT_TRUE(logs.contains("online: request in flight dropped at shutdown: aborted"));
  EXPECT_TRUE(logs.contains("online: request own thread dropped at shutdown: aborted"));
  EXPECT_TRUE(logs.contains("online: request queued dropped at shutdown: not sent"));
}

TEST_F(Http, AClientLeftByADirectorThatWentStartsAfreshOnTheNextOne) {
  // The director goes without the client being stopped first (as a run
  // that skips the shutdown hook does): the next use must not deliver into
  // the scheduler that went with it.
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "before")));
  ASSERT_TRUE(service->waitFor(1));
  engine::Director::reset();
  client = HttpClient::getInstance();
  client->applySettings(settings);
  ASSERT_TRUE(client->send(request(HttpRequest::kPost, gsi(1100), "after")));
  ASSERT_TRUE(waitSeen(1));
  EXPECT_EQ(catcher->seen[0].tag, "after");
  EXPECT_NE(catcher->seen[0].code, -1);  // the service answered
}

TEST_F(Http, SendNowAnswersOnTheCallingThread) {
  client->sendNow(request(HttpRequest::kGet, "http://" + service->endpoint() + "/final"));
  ASSERT_EQ(catcher->seen.size(), 1u);
  EXPECT_EQ(catcher->seen[0].body, "final");
}

TEST_F(Http, SocketTwinNeverClaimsToHaveSent) {
  qvSocketClient* twin = qvSocketClient::getInstance();
  ASSERT_TRUE(twin->send(request(HttpRequest::kPost, gsi(1100), "twin")));
  ASSERT_TRUE(waitSeen(1));
  EXPECT_FALSE(catcher->seen[0].succeeded);
  EXPECT_EQ(catcher->seen[0].code, -1);
  EXPECT_EQ(catcher->seen[0].body, "");
  EXPECT_EQ(catcher->seen[0].error, kSocketNotImplemented);
  step();
  EXPECT_TRUE(twin->isDispatcherPaused());
  EXPECT_EQ(service->count(), 0u);
}

}  // namespace
