#include "online/ByteBuffer.h"

#include <algorithm>

namespace quvora {

ByteBuffer::ByteBuffer(ByteVector* buffer, int position) : ByteBuffer(buffer, position, -1) {}

ByteBuffer::ByteBuffer(ByteVector* buffer, int position, int limit)
    : buffer_(buffer), position_(position < 0 ? 0 : position), limit_(limit) {
  if (!buffer_) error_ = true;
}

int ByteBuffer::limit() const {
  if (!buffer_) return 0;
  const int size = static_cast<int>(std::min<size_t>(buffer_->size(), INT32_MAX));
  return limit_ < 0 ? size : std::min(limit_, size);
}

int ByteBuffer::remaining() const {
  const int end = limit();
  return position_ >= end ? 0 : end - position_;
}

bool ByteBuffer::take(int n) {
  if (error_) return false;
  if (n > remaining()) {
    error_ = true;
    return false;
  }
  return true;
}

uint64_t ByteBuffer::readBig(int n) {
  if (!take(n)) return 0;
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>((*buffer_)[position_ + i]);
  position_ += n;
  return v;
}

int ByteBuffer::read() { return static_cast<int>(readBig(1)); }
int16_t ByteBuffer::readShort() { return static_cast<int16_t>(static_cast<uint16_t>(readBig(2))); }
int32_t ByteBuffer::readInt() { return static_cast<int32_t>(static_cast<uint32_t>(readBig(4))); }
int64_t ByteBuffer::readLong() { return static_cast<int64_t>(readBig(8)); }

std::string ByteBuffer::readUTF() {
  const int n = readShort();
  if (error_ || n <= 0) return std::string();
  if (!take(n)) return std::string();
  std::string text(buffer_->begin() + position_, buffer_->begin() + position_ + n);
  position_ += n;
  return text;
}

void ByteBuffer::writeBig(uint64_t value, int n) {
  if (!buffer_) return;
  for (int i = n - 1; i >= 0; --i) buffer_->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ByteBuffer::write(char value) { writeBig(static_cast<unsigned char>(value), 1); }
void ByteBuffer::writeShort(int16_t value) { writeBig(static_cast<uint16_t>(value), 2); }
void ByteBuffer::writeInt(int32_t value) { writeBig(static_cast<uint32_t>(value), 4); }
void ByteBuffer::writeLong(int64_t value) { writeBig(static_cast<uint64_t>(value), 8); }

void ByteBuffer::writeUTF(const std::string& text) {
  if (text.size() > static_cast<size_t>(kMaxTextBytes)) {
    error_ = true;
    return;
  }
  writeUTF(text.data(), static_cast<int16_t>(text.size()));
}

void ByteBuffer::writeUTF(const char* bytes, int16_t count) {
  if (!buffer_ || count < 0 || (count > 0 && !bytes)) {
    error_ = true;
    return;
  }
  writeShort(count);
  buffer_->insert(buffer_->end(), bytes, bytes + count);
}

}  // namespace quvora
