#include "online/GSProtocol.h"

#include <algorithm>
#include <climits>

namespace quvora {

std::map<int16_t, GSPBody::Factory>& GSPBody::registry() {
  static std::map<int16_t, Factory> map;
  return map;
}

bool GSPBody::registerBody(Factory factory) {
  if (!factory) return false;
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

GSProtocol::GSProtocol() : m_head(new unsigned char[1]{kMarker}) {}

GSProtocol::~GSProtocol() = default;

bool GSProtocol::write(ByteBuffer* out) {
  if (!m_body || !out || !out->vector()) return false;
  ByteVector scratch;
  ByteBuffer fields(&scratch);
  fields.writeShort(m_body->getId());
  m_body->encode(&fields);
  if (fields.hasError() || scratch.size() > static_cast<size_t>(INT32_MAX)) return false;
  out->write(static_cast<char>(m_head[0]));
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
  m_finished = false;
  if (!in || in->hasError() || in->remaining() <= m_headLength + 3) return kShort;
  if (in->read() != m_head[0]) return kBadMarker;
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
  m_lastId = in->readShort();
  int result = kParsed;
  if (GSPBody* body = GSPBody::newBodyInstance(m_lastId)) {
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
  m_finished = result == kParsed;
  return result;
}

}  // namespace quvora
