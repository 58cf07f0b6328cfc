// Big-endian reader and writer of the online frames' fields over a byte
// vector owned by someone else.
//
// Reads take bytes at the read position and advance it; writes always append
// at the end of the vector and leave the position alone. A text is a signed
// 16-bit byte count followed by exactly that many bytes (no terminator).
//
// Every read is bounds-checked against the vector's end or, for a buffer
// opened over one frame, the frame's end. A read that would pass it fails:
// the buffer enters a sticky error state, the read returns 0 (or an empty
// text) and every later read fails too. Writes refuse what cannot be encoded
// (a text over 32767 bytes, a negative count) and set the same error state,
// appending nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quvora {

using ByteVector = std::vector<char>;

class ByteBuffer {
 public:
  static constexpr int kMaxTextBytes = 32767;

  // The whole vector, reading from `position`.
  explicit ByteBuffer(ByteVector* buffer, int position = 0);
  // Reads stop at `limit` (an index into the vector) instead of its end.
  ByteBuffer(ByteVector* buffer, int position, int limit);
  virtual ~ByteBuffer() = default;

  int read();  // 0..255
  int16_t readShort();
  int32_t readInt();
  int64_t readLong();
  std::string readUTF();

  void write(char value);
  void writeShort(int16_t value);
  void writeInt(int32_t value);
  void writeLong(int64_t value);
  void writeUTF(const std::string& text);
  void writeUTF(const char* bytes, int16_t count);

  int position() const { return position_; }
  void setPosition(int position) { position_ = position < 0 ? 0 : position; }
  // Bytes left between the position and the end (never negative).
  int remaining() const;
  // The index reads stop at.
  int limit() const;
  bool hasError() const { return error_; }
  void setError() { error_ = true; }
  ByteVector* vector() const { return buffer_; }

 private:
  // Whether `n` bytes can be read; sets the error state when not.
  bool take(int n);
  uint64_t readBig(int n);
  void writeBig(uint64_t value, int n);

  ByteVector* buffer_;
  int position_;
  int limit_;  // -1: the vector's end
  bool error_ = false;
};

}  // namespace quvora
