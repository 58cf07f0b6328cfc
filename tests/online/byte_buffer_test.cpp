#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "online/ByteBuffer.h"
#include "tests/online/loopback_service.h"

using quvora::ByteBuffer;
using quvora::ByteVector;
using qvtest::toHex;

namespace {

struct WriteCase {
  const char* name;
  std::function<void(ByteBuffer&)> write;
  const char* bytes;
};

TEST(ByteBuffer, WritesBigEndian) {
  const WriteCase cases[] = {
      {"int 258", [](ByteBuffer& b) { b.writeInt(258); }, "00 00 01 02"},
      {"short -2", [](ByteBuffer& b) { b.writeShort(-2); }, "FF FE"},
      {"long 1", [](ByteBuffer& b) { b.writeLong(1); }, "00 00 00 00 00 00 00 01"},
      {"long -2", [](ByteBuffer& b) { b.writeLong(-2); }, "FF FF FF FF FF FF FF FE"},
      {"byte EE", [](ByteBuffer& b) { b.write(static_cast<char>(0xEE)); }, "EE"},
      {"text abc", [](ByteBuffer& b) { b.writeUTF(std::string("abc")); }, "00 03 61 62 63"},
      {"empty text", [](ByteBuffer& b) { b.writeUTF(std::string()); }, "00 00"},
      {"counted bytes", [](ByteBuffer& b) { b.writeUTF("abcd", 2); }, "00 02 61 62"},
  };
  for (const auto& c : cases) {
    ByteVector v;
    ByteBuffer b(&v);
    c.write(b);
    EXPECT_EQ(toHex(v), c.bytes) << c.name;
    EXPECT_FALSE(b.hasError()) << c.name;
  }
}

struct ReadCase {
  const char* name;
  const char* bytes;
  std::function<std::string(ByteBuffer&)> read;
  std::string value;
  int position;  // after the read
  bool error;
};

TEST(ByteBuffer, ReadsAndRejectsShortInput) {
  auto i = [](long long v) { return std::to_string(v); };
  const ReadCase cases[] = {
      {"short FF FE", "FF FE", [&](ByteBuffer& b) { return i(b.readShort()); }, "-2", 2, false},
      {"int FF x4", "FF FF FF FF", [&](ByteBuffer& b) { return i(b.readInt()); }, "-1", 4, false},
      {"int 80 00 00 00", "80 00 00 00", [&](ByteBuffer& b) { return i(b.readInt()); }, "-2147483648", 4, false},
      {"long", "80 00 00 00 00 00 00 01", [&](ByteBuffer& b) { return i(b.readLong()); }, "-9223372036854775807", 8,
       false},
      {"byte EE", "EE", [&](ByteBuffer& b) { return i(b.read()); }, "238", 1, false},
      {"text abc", "00 03 61 62 63", [](ByteBuffer& b) { return b.readUTF(); }, "abc", 5, false},
      {"negative count", "80 00", [](ByteBuffer& b) { return b.readUTF(); }, "", 2, false},
      // One byte short, for every reader: they fail and consume nothing.
      {"byte of none", "", [&](ByteBuffer& b) { return i(b.read()); }, "0", 0, true},
      {"short of 1", "FF", [&](ByteBuffer& b) { return i(b.readShort()); }, "0", 0, true},
      {"int of 3", "FF FF FF", [&](ByteBuffer& b) { return i(b.readInt()); }, "0", 0, true},
      {"long of 7", "01 02 03 04 05 06 07", [&](ByteBuffer& b) { return i(b.readLong()); }, "0", 0, true},
      {"text count of 1", "00", [](ByteBuffer& b) { return b.readUTF(); }, "", 0, true},
      {"text 5 of 3", "00 05 61 62 63", [](ByteBuffer& b) { return b.readUTF(); }, "", 2, true},
  };
  for (const auto& c : cases) {
    ByteVector v = qvtest::hexChars(c.bytes);
    ByteBuffer b(&v);
    EXPECT_EQ(c.read(b), c.value) << c.name;
    EXPECT_EQ(b.position(), c.position) << c.name;
    EXPECT_EQ(b.hasError(), c.error) << c.name;
  }
}

TEST(ByteBuffer, ErrorIsStickyAndLimitBoundsReads) {
  ByteVector v = qvtest::hexChars("00 09 61 62 63 00 01");
  ByteBuffer b(&v);
  EXPECT_EQ(b.readUTF(), "");
  EXPECT_TRUE(b.hasError());
  EXPECT_EQ(b.readShort(), 0);  // bytes are there, but the buffer has failed

  ByteBuffer framed(&v, 2, 4);  // two bytes: 61 62
  EXPECT_EQ(framed.readShort(), 0x6162);
  EXPECT_EQ(framed.read(), 0);
  EXPECT_TRUE(framed.hasError());

  ByteBuffer past(&v, 100);  // a position past the end has nothing left
  EXPECT_EQ(past.remaining(), 0);
  past.read();
  EXPECT_TRUE(past.hasError());
}

TEST(ByteBuffer, WritingAfterReadingAppendsAndKeepsPosition) {
  ByteVector v = qvtest::hexChars("00 01");
  ByteBuffer b(&v);
  EXPECT_EQ(b.read(), 0);
  b.writeShort(0x0203);
  EXPECT_EQ(b.position(), 1);
  EXPECT_EQ(toHex(v), "00 01 02 03");
  EXPECT_EQ(b.read(), 1);
}

TEST(ByteBuffer, RefusesTextsThatCannotBeCounted) {
  ByteVector v;
  ByteBuffer b(&v);
  b.writeUTF(std::string(32767, 'a'));
  EXPECT_FALSE(b.hasError());
  EXPECT_EQ(v.size(), 2u + 32767u);

  for (auto write : {std::function<void(ByteBuffer&)>([](ByteBuffer& x) { x.writeUTF(std::string(32768, 'a')); }),
                     std::function<void(ByteBuffer&)>([](ByteBuffer& x) { x.writeUTF("ab", -1); })}) {
    ByteVector w;
    ByteBuffer x(&w);
    write(x);
    EXPECT_TRUE(x.hasError());
    EXPECT_TRUE(w.empty());
  }
}

}  // namespace
