// The online frame and the registry of message bodies.
//
// Frame (integers big-endian):
//   offset 0  1 byte   marker 0xEE
//   offset 1  4 bytes  payload length L (signed), the bytes after this field
//   offset 5  2 bytes  body id (signed)
//   offset 7  L-2      the body's fields
// A request carries one frame; a reply carries zero or more back to back.
//
// A received frame is decoded by a fresh body from the registry, over a
// buffer bounded to the frame's own bytes. decode() only reads fields;
// process() applies them, and runs only when the whole decode succeeded.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/base/ref.h"
#include "online/ByteBuffer.h"

namespace quvora {

class GSPBody : public engine::Ref {
 public:
  using Factory = GSPBody* (*)();

  virtual std::string getUrl() { return std::string(); }
  virtual int16_t getId() { return -1; }
  virtual bool useProxy() { return false; }
  virtual void encode(ByteBuffer* out) {}
  virtual void sendFailed(int code, const char* text) {}
  virtual void decode(ByteBuffer* in) {}
  virtual void process() {}

  // Stores the factory under the id of a body it makes (a later
  // registration of the id replaces the earlier one); false when the
  // factory gives no body.
  static bool registerBody(Factory factory);
  // A new body (one reference, the caller's) or null for an unknown id.
  static GSPBody* newBodyInstance(int16_t id);
  // Empties the registry (tests).
  static void clearRegistry();

 private:
  static std::map<int16_t, Factory>& registry();
};

class GSProtocol {
 public:
  static constexpr unsigned char kMarker = 0xEE;
  // Results of read().
  static constexpr int kParsed = 0;
  static constexpr int kShort = -1;         // 4 bytes or fewer left
  static constexpr int kBadMarker = -2;     // the marker byte is wrong
  static constexpr int kBadLength = -3;     // L < 2, negative or past the end
  static constexpr int kDecodeFailed = -4;  // a body read past its frame

  GSProtocol();
  virtual ~GSProtocol();
  GSProtocol(const GSProtocol&) = delete;
  GSProtocol& operator=(const GSProtocol&) = delete;

  // Appends one frame for body_; false (nothing appended) when there is no
  // body or it could not be encoded.
  bool write(ByteBuffer* out);
  bool write(ByteVector* out);
  // The frame alone; empty when it could not be encoded.
  ByteVector write();

  // Parses one frame at the buffer's position (see the result codes).
  int read(ByteBuffer* in);

  void setBody(GSPBody* body) { body_ = body; }
  GSPBody* body() const { return body_; }
  bool isFinished() const { return finished_; }
  // The id of the last frame read (-1 before).
  int16_t lastId() const { return lastId_; }

 private:
  int headLength_ = 1;
  std::unique_ptr<unsigned char[]> head_;
  bool finished_ = false;
  GSPBody* body_ = nullptr;
  int16_t lastId_ = -1;
};

}  // namespace quvora
