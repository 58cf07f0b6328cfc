#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "online/GSProtocol.h"
#include "tests/online/loopback_service.h"

using quvora::ByteBuffer;
using quvora::ByteVector;
using quvora::GSPBody;
using quvora::GSProtocol;

namespace {

std::vector<std::string> g_events;

// Reads two ints and records them once applied.
class PairBody : public GSPBody {
 public:
  int16_t getId() override { return 1101; }
  void decode(ByteBuffer* in) override {
    a = in->readInt();
    b = in->readInt();
  }
  void process() override { g_events.push_back(std::to_string(a) + "," + std::to_string(b)); }
  static GSPBody* create() { return new PairBody(); }
  int a = 0, b = 0;
};

class EmptyBody : public GSPBody {
 public:
  int16_t getId() override { return 1001; }
  void process() override { g_events.push_back("1001"); }
  static GSPBody* create() { return new EmptyBody(); }
};

class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    GSPBody::clearRegistry();
    ASSERT_TRUE(GSPBody::registerBody(&PairBody::create));
    ASSERT_TRUE(GSPBody::registerBody(&EmptyBody::create));
  }
  void TearDown() override { GSPBody::clearRegistry(); }
};

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<int> results;  // read until a negative result or the end
  int endPosition;
  std::vector<std::string> events;
};

const std::string k1101 = "EE 00 00 00 0A 04 4D 00 00 00 02 00 00 00 05 ";

TEST_F(Protocol, ReadsFramesOnlyAsFarAsTheyAreSound) {
  const ReadCase cases[] = {
      {"one 1101 frame", k1101, {0}, 15, {"2,5"}},
      {"1001 without fields", "EE 00 00 00 02 03 E9", {0}, 7, {"1001"}},
      {"four bytes", "EE 00 00 00", {-1}, 0, {}},
      {"wrong marker", "EF 00 00 00 02 03 E9", {-2}, 1, {}},
      {"length past the end", "EE 00 00 00 10 03 E9", {-3}, 21, {}},
      {"unknown id skipped", "EE 00 00 00 02 77 77 " + k1101, {0, 0}, 22, {"2,5"}},
      {"two frames in order", k1101 + "EE 00 00 00 0A 04 4D 00 00 00 03 00 00 00 04", {0, 0}, 30, {"2,5", "3,4"}},
      {"L = 0", "EE 00 00 00 00 " + k1101, {-3}, 5, {}},
      {"L = 1", "EE 00 00 00 01 04 4D 00 00 00 02", {-3}, 6, {}},
      {"L = 0x7FFFFFFF", "EE 7F FF FF FF 03 EB", {-3}, INT_MAX, {}},
      {"L = -1", "EE FF FF FF FF 03 EB", {-3}, 5, {}},
      {"L = INT_MIN", "EE 80 00 00 00 03 EB 00 00", {-3}, 5, {}},
      // The decoder wants 8 bytes, its frame holds 4: it must not read the
      // next frame, and nothing is applied.
      {"decoder past its frame", "EE 00 00 00 06 04 4D 00 00 00 02 EE 00 00 00 02 03 E9", {-4}, 11, {}},
      {"good frame then garbage", k1101 + "EF", {0, -1}, 15, {"2,5"}},
  };
  for (const auto& c : cases) {
    g_events.clear();
    ByteVector v = qvtest::hexChars(c.bytes);
    ByteBuffer in(&v);
    std::vector<int> results;
    while (in.remaining() > 0) {
      GSProtocol p;
      const int r = p.read(&in);
      results.push_back(r);
      if (r < 0) break;
    }
    if (v.size() < 5 && results.empty()) results.push_back(GSProtocol().read(&in));
    EXPECT_EQ(results, c.results) << c.name;
    EXPECT_EQ(in.position(), c.endPosition) << c.name;
    EXPECT_EQ(g_events, c.events) << c.name;
  }
}

TEST_F(Protocol, WritesOneFrameAroundTheBody) {
  EmptyBody body;
  GSProtocol p;
  p.setBody(&body);
  ByteVector out;
  ASSERT_TRUE(p.write(&out));
  EXPECT_EQ(qvtest::toHex(out), "EE 00 00 00 02 03 E9");
  const ByteVector alone = p.write();
  EXPECT_EQ(alone, out);

  GSProtocol none;
  ByteVector nothing;
  EXPECT_FALSE(none.write(&nothing));
  EXPECT_TRUE(nothing.empty());
}

TEST_F(Protocol, RegistryReplacesAndRefusesNull) {
  EXPECT_EQ(GSPBody::newBodyInstance(4242), nullptr);
  EXPECT_FALSE(GSPBody::registerBody([]() -> GSPBody* { return nullptr; }));
  GSPBody* b = GSPBody::newBodyInstance(1101);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->retainCount(), 1u);
  b->release();
}

}  // namespace
