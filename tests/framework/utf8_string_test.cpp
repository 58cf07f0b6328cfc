#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "framework/qvUtf8String.h"

using quvora::qvUtf8String;

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  int value;   // 0: refused
  int length;  // written byte length when accepted
};

class Utf8Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, NextCharUnicodeValue) {
  const DecodeCase& c = GetParam();
  // An impossible length, so a refusal that wrote to the output would show.
  int len = -7;
  EXPECT_EQ(qvUtf8String::NextCharUnicodeValue(c.bytes.c_str(), len), c.value);
  EXPECT_EQ(len, c.value ? c.length : -7) << "byte length untouched on refusal";
}

// For "three", E4 B8 AD gives 4, 38 and 2D hex as payload bits, which join to 0x4E2D. C1 81 gives
// 1 and 1, so 0x41 is accepted from two bytes.
INSTANTIATE_TEST_SUITE_P(Table, Utf8Decode,
                         ::testing::Values(DecodeCase{"ascii", "A", 0x41, 1}, DecodeCase{"two", "\xC3\xA9", 0xE9, 2},
                                           DecodeCase{"three", "\xE4\xB8\xAD", 0x4E2D, 3},
                                           DecodeCase{"four", "\xF0\x9F\x98\x80", 0x1F600, 4},
                                           DecodeCase{"overlong_accepted", "\xC1\x81", 0x41, 2},
                                           DecodeCase{"continuation_lead", "\x80", 0, 0},
                                           DecodeCase{"fe", "\xFE", 0, 0}, DecodeCase{"ff", "\xFF", 0, 0},
                                           DecodeCase{"bad_continuation", "\xE4\x41\xAD", 0, 0},
                                           DecodeCase{"cut_short", "\xE4\xB8", 0, 0}, DecodeCase{"empty", "", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Utf8String, StrLenCountsCharacters) {
  EXPECT_EQ(qvUtf8String::StrLen("abc"), 3);
  EXPECT_EQ(qvUtf8String::StrLen("\xE4\xB8\xAD\xE6\x96\x87"), 2);
  EXPECT_EQ(qvUtf8String::StrLen(nullptr), 0);
  EXPECT_EQ(qvUtf8String::StrLen(""), 0);
}

TEST(Utf8String, StrLenStopsAtTheEndOfACutSequence) {
  // Exactly sized heap copy so that a read past the 0 shows under ASan.
  const char text[] = "a\xF0\x9F";
  // The size includes the terminating 0, so the buffer is exactly four bytes long.
  auto buf = std::make_unique<char[]>(sizeof text);
  std::memcpy(buf.get(), text, sizeof text);
  // The static count takes the cut sequence as one character, giving 2; the object decodes only
  // the "a", giving 1.
  EXPECT_EQ(qvUtf8String::StrLen(buf.get()), 2);
  EXPECT_EQ(qvUtf8String(buf.get()).length(), 1);
}

// Each character takes three bytes. With false, a limit of 5 yields three characters, which fits a
// width of 2 each with the one crossing the limit kept (2, 4, 6). With true each counts as 1, so
// five characters, or 15 bytes, come back.
TEST(Utf8String, SubStrCutsByDisplayWidth) {
  const std::string six = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD";
  EXPECT_EQ(qvUtf8String::SubStr(six.c_str(), 0, 5, false), six.substr(0, 9));
  EXPECT_EQ(qvUtf8String::SubStr(six.c_str(), 0, 5, true), six.substr(0, 15));
  EXPECT_EQ(qvUtf8String::SubStr("abc", 0, 3, false), "abc");
  EXPECT_EQ(qvUtf8String::SubStr("abcdef", 0, 3, false), "abc");
  // The literal is split because a hex escape would otherwise swallow the letters c, d, e and f as
  // further digits.
  EXPECT_EQ(qvUtf8String::SubStr("ab\xFF"
                                 "cdef",
                                 0, 4, false),
            "ab")
      << "undecodable character not kept";
  EXPECT_EQ(qvUtf8String::SubStr(nullptr, 0, 3, false), "");
}

TEST(Utf8String, MembersDecodeLazilyAndGuardTheRange) {
  qvUtf8String s("a\xE4\xB8\xAD");
  EXPECT_EQ(s.length(), 2);
  EXPECT_EQ(s.unicodeValueAt(0), 'a');
  EXPECT_EQ(s.unicodeValueAt(1), 0x4E2D);
  EXPECT_EQ(s.unicodeValueAt(-1), 0);
  EXPECT_EQ(s.unicodeValueAt(s.length()), 0);
  EXPECT_EQ(s.getSrcString(), "a\xE4\xB8\xAD");

  qvUtf8String bad("\x80xyz");
  EXPECT_EQ(bad.length(), 0);
  EXPECT_EQ(bad.unicodeValues(), nullptr);

  long n = 5;
  const std::unique_ptr<int[]> v = qvUtf8String::UnicodeValues("xy", n);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(v[1], 'y');
}

}  // namespace
