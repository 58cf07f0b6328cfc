// A UTF-8 text with its code points, decoded on first use, and helpers that
// count characters and cut a text to a display width.
#pragma once
#include <memory>
#include <string>

namespace quvora {

class qvUtf8String {
 public:
  qvUtf8String() = default;
  explicit qvUtf8String(const std::string& text) : source_(text) {}
  explicit qvUtf8String(const char* text) : source_(text ? text : "") {}
  qvUtf8String(const qvUtf8String& o) : source_(o.source_) {}
  qvUtf8String& operator=(const qvUtf8String& o);
  qvUtf8String& operator=(const std::string& text);

  // Characters, stepping from lead byte to lead byte. A sequence cut short
  // by the end of the text counts as one character; never reads past the 0.
  static int StrLen(const char* text);
  // The code point at `text` (1 to 6 bytes) and its byte length, or 0 with
  // `byteLength` untouched for the end of the text or a bad sequence.
  static int NextCharUnicodeValue(const char* text, int& byteLength);
  // Leading part of `text` up to a display width: 1 for 1–2-byte characters,
  // 2 for longer ones (or 1 for every character with the flag). The
  // character that reaches the width is kept.
  static std::string SubStr(const char* text, int unused, int maxWidth, bool countEveryCharAsOne);
  // Exact-size array of the code points, or null.
  static std::unique_ptr<int[]> UnicodeValues(const char* text, long& count);

  void decode();
  std::string getSrcString() const { return source_; }
  int unicodeValueAt(long index);
  const int* unicodeValues();
  long length();

 private:
  void reset();

  std::string source_;
  bool decoded_ = false;
  std::unique_ptr<int[]> values_;
  long count_ = 0;
};

}  // namespace quvora
