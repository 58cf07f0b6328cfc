#include "online/GSProtocol.h"

#include <algorithm>
#include <climits>

namespace quvora {

std::map<int16_t, GSPBody::Factory>& GSPBody::registry() {
  // Built on first use, so bodies can register during static initialisation in whatever order that
  // runs.
  static std::map<int16_t, Factory> map;
  return map;
}

bool GSPBody::registerBody(Factory factory) {
  if (!factory) return false;
  // A throwaway body is made just to ask for its id.
  GSPBody* body = factory();
  if (!body) return false;
  registry()[body->getId()] = factory;
  body->release();
  return true;
}

GSPBody* GSPBody::newBodyInstance(int16_t id) {
  auto it = registry().find(id);
  return it == registry().end() ? nullptr : it->second();
}

void GSPBody::clearRegistry() { registry().clear(); }

GSProtocol::GSProtocol() : head_(new unsigned char[1]{kMarker}) {}

GSProtocol::~GSProtocol() = default;

bool GSProtocol::write(ByteBuffer* out) {
  if (!body_ || !out || !out->vector()) return false;
  ByteVector scratch;
  ByteBuffer fields(&scratch);
  fields.writeShort(body_->getId());
  body_->encode(&fields);
  if (fields.hasError() || scratch.size() > static_cast<size_t>(INT32_MAX)) return false;
  out->write(static_cast<char>(head_[0]));
  out->writeInt(static_cast<int32_t>(scratch.size()));
  out->vector()->insert(out->vector()->end(), scratch.begin(), scratch.end());
  return true;
}

bool GSProtocol::write(ByteVector* out) {
  ByteBuffer buffer(out);
  return write(&buffer);
}

ByteVector GSProtocol::write() {
  ByteVector out;
  if (!write(&out)) out.clear();
  return out;
}

int GSProtocol::read(ByteBuffer* in) {
  finished_ = false;
  if (!in || in->hasError() || in->remaining() <= headLength_ + 3) return kShort;
  if (in->read() != head_[0]) return kBadMarker;
  const int32_t length = in->readInt();
  const int start = in->position();  // P
  // The declared end, in 64 bits so that a huge L cannot overflow.
  const int64_t end64 = static_cast<int64_t>(start) + length;
  const int end = static_cast<int>(std::min<int64_t>(end64, INT_MAX));
  if (length < 0) return kBadLength;
  if (length > in->remaining() || length < 2) {
    in->setPosition(end);
    return kBadLength;
  }
  lastId_ = in->readShort();
  int result = kParsed;
  if (GSPBody* body = GSPBody::newBodyInstance(lastId_)) {
    ByteBuffer frame(in->vector(), in->position(), end);
    body->decode(&frame);
    if (frame.hasError()) {
      result = kDecodeFailed;
    } else {
      body->process();
    }
    body->release();
  }
  in->setPosition(end);
  finished_ = result == kParsed;
  return result;
}

}  // namespace quvora
