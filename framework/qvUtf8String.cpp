#include "framework/qvUtf8String.h"

#include <cstring>
#include <vector>

namespace quvora {

namespace {

int sequenceLength(unsigned char lead) {
  // Continuation bytes (0x80 to 0xBF) land here too, so a stray one counts as a character by
  // itself.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  if (lead < 0xFE) return 6;
  return 1;
}

}  // namespace

qvUtf8String& qvUtf8String::operator=(const qvUtf8String& o) {
  if (this != &o) {
    reset();
    source_ = o.source_;
  }
  return *this;
}

qvUtf8String& qvUtf8String::operator=(const std::string& text) {
  reset();
  source_ = text;
  return *this;
}

void qvUtf8String::reset() {
  values_.reset();
  count_ = 0;
  decoded_ = false;
}

int qvUtf8String::StrLen(const char* text) {
  if (!text) return 0;
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    int len = sequenceLength(*p);
    ++n;
    // Step over the sequence, but stop at the terminating 0.
    while (len-- > 0 && *p) ++p;
  }
  return n;
}

int qvUtf8String::NextCharUnicodeValue(const char* text, int& byteLength) {
  if (!text) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char lead = p[0];
  if (lead == 0) return 0;
  int len = 0;
  int value = 0;
  if ((lead & 0x80) == 0) {
    len = 1, value = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    len = 2, value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    len = 3, value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    len = 4, value = lead & 0x07;
  } else if ((lead & 0xFC) == 0xF8) {
    len = 5, value = lead & 0x03;
  } else if ((lead & 0xFE) == 0xFC) {
    len = 6, value = lead & 0x01;
  } else {
    return 0;
  }
  for (int i = 1; i < len; ++i) {
    // A 0 byte fails this test, so the loop never passes the end.
    if ((p[i] & 0xC0) != 0x80) return 0;
    // E4 B8 AD starts with 4, becomes 0x138, then 0x4E2D. Six bytes give 1 + 5 * 6 = 31 bits,
    // which still fits an int.
    value = static_cast<int>(static_cast<unsigned>(value) << 6) | (p[i] & 0x3F);
  }
  byteLength = len;
  return value;
}

std::string qvUtf8String::SubStr(const char* text, int /*unused*/, int maxWidth, bool countEveryCharAsOne) {
  if (!text) return std::string();
  const std::size_t total = std::strlen(text);
  // A character's width never exceeds its byte count, so a text this short needs no cut.
  if (static_cast<long long>(total) <= maxWidth) return std::string(text);
  std::size_t bytes = 0;
  int width = 0;
  while (bytes < total) {
    int len = 0;
    if (NextCharUnicodeValue(text + bytes, len) == 0) break;
    bytes += static_cast<std::size_t>(len);
    width += (countEveryCharAsOne || len <= 2) ? 1 : 2;
    if (width >= maxWidth) break;
  }
  return std::string(text, bytes);
}

std::unique_ptr<int[]> qvUtf8String::UnicodeValues(const char* text, long& count) {
  count = 0;
  if (!text || !*text) return nullptr;
  const std::size_t total = std::strlen(text);
  std::vector<int> out;
  std::size_t at = 0;
  while (out.size() < total && at < total) {
    int len = 0;
    const int v = NextCharUnicodeValue(text + at, len);
    if (v == 0) break;
    out.push_back(v);
    at += static_cast<std::size_t>(len);
  }
  if (out.empty()) return nullptr;
  auto values = std::make_unique<int[]>(out.size());
  std::memcpy(values.get(), out.data(), out.size() * sizeof(int));
  count = static_cast<long>(out.size());
  return values;
}

void qvUtf8String::decode() {
  if (decoded_) return;
  decoded_ = true;
  values_ = UnicodeValues(source_.c_str(), count_);
}

int qvUtf8String::unicodeValueAt(long index) {
  decode();
  if (index < 0 || index >= count_) return 0;
  return values_[index];
}

const int* qvUtf8String::unicodeValues() {
  decode();
  return values_.get();
}

long qvUtf8String::length() {
  decode();
  return count_;
}

}  // namespace quvora
