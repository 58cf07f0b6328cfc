/*
 * Moves integers and texts between a byte vector and C++ values, highest byte first. The typed
 * methods only cast; readBig and writeBig do the byte work, and reads are gated by take(), which
 * holds the bounds check and the sticky error. Fixed-size writes do not consult that error, so
 * whoever encodes has to test hasError() at the end.
 */
#include "online/ByteBuffer.h"

#include <algorithm>

namespace quvora {

ByteBuffer::ByteBuffer(ByteVector* buffer, int position) : ByteBuffer(buffer, position, -1) {}

ByteBuffer::ByteBuffer(ByteVector* buffer, int position, int limit)
    : m_buffer(buffer), m_position(position < 0 ? 0 : position), m_limit(limit) {
  if (!m_buffer) m_error = true;
}

int ByteBuffer::limit() const {
  if (!m_buffer) return 0;
  // The size is looked up on each call, so without a limit the end moves as the vector grows. A
  // limit beyond the vector is cut back to its size.
  const int size = static_cast<int>(std::min<size_t>(m_buffer->size(), INT32_MAX));
  return m_limit < 0 ? size : std::min(m_limit, size);
}

int ByteBuffer::remaining() const {
  // setPosition() may place the position past the end; that counts as nothing left.
  const int end = limit();
  return m_position >= end ? 0 : end - m_position;
}

bool ByteBuffer::take(int n) {
  if (m_error) return false;
  if (n > remaining()) {
    m_error = true;
    return false;
  }
  return true;
}

uint64_t ByteBuffer::readBig(int n) {
  if (!take(n)) return 0;
  uint64_t v = 0;
  // The unsigned cast stops sign extension: bytes 01 F0 give 0x01F0, 496, whereas a signed F0
  // would fill the higher bits with ones.
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>((*m_buffer)[m_position + i]);
  m_position += n;
  return v;
}

int ByteBuffer::read() { return static_cast<int>(readBig(1)); }
int16_t ByteBuffer::readShort() { return static_cast<int16_t>(static_cast<uint16_t>(readBig(2))); }
int32_t ByteBuffer::readInt() { return static_cast<int32_t>(static_cast<uint32_t>(readBig(4))); }
int64_t ByteBuffer::readLong() { return static_cast<int64_t>(readBig(8)); }

std::string ByteBuffer::readUTF() {
  // A zero or negative count gives an empty text after consuming just the two count bytes.
  const int n = readShort();
  if (m_error || n <= 0) return std::string();
  if (!take(n)) return std::string();
  std::string text(m_buffer->begin() + m_position, m_buffer->begin() + m_position + n);
  m_position += n;
  return text;
}

void ByteBuffer::writeBig(uint64_t value, int n) {
  if (!m_buffer) return;
  for (int i = n - 1; i >= 0; --i) m_buffer->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ByteBuffer::write(char value) { writeBig(static_cast<unsigned char>(value), 1); }
void ByteBuffer::writeShort(int16_t value) { writeBig(static_cast<uint16_t>(value), 2); }
void ByteBuffer::writeInt(int32_t value) { writeBig(static_cast<uint32_t>(value), 4); }
void ByteBuffer::writeLong(int64_t value) { writeBig(static_cast<uint64_t>(value), 8); }

void ByteBuffer::writeUTF(const std::string& text) {
  // Checked before the narrowing cast below, where 32768 would turn into a negative count.
  if (text.size() > static_cast<size_t>(kMaxTextBytes)) {
    m_error = true;
    return;
  }
  writeUTF(text.data(), static_cast<int16_t>(text.size()));
}

void ByteBuffer::writeUTF(const char* bytes, int16_t count) {
  if (!m_buffer || count < 0 || (count > 0 && !bytes)) {
    m_error = true;
    return;
  }
  writeShort(count);
  m_buffer->insert(m_buffer->end(), bytes, bytes + count);
}

}  // namespace quvora
