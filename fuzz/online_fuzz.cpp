// Fuzzes the online reply parser as the client runs it: the input's first
// byte picks the request the reply answers (and whether the transfer
// failed), the rest is the reply body, parsed frame by frame by the
// registered message bodies over the byte buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "online/GSConnection.h"
#include "online/HttpRequest.h"
#include "online/OnlineSettings.h"
#include "online/qsgMessages.h"
#include "online/qvSingleGame.h"

using namespace quvora;

namespace {

void setUp() {
  engine::setLogSink([](const std::string&) {});
  static MemoryOnlineSettings settings;
  setOnlineSettings(&settings);
  qvSingleGame::init(1001, 1);
}

const int16_t kRequests[] = {gspid::kUserLogin,
                             gspid::kDeviceInfo,
                             gspid::kGameProgress,
                             gspid::kUserData,
                             gspid::kUserScore,
                             gspid::kRankList,
                             -1};

// The byte buffer driven by the input: each byte picks a read (or a jump, or
// a buffer bounded inside the current one). Reads never pass the limit, a
// failed read leaves the buffer failed, and what is written reads back.
void driveBuffer(const uint8_t* data, size_t size) {
  ByteVector bytes(data, data + size);
  ByteBuffer in(&bytes, 0);
  for (size_t i = 0; i < size && i < 64; ++i) {
    const bool failedBefore = in.hasError();
    int64_t got = 0;
    switch (data[i] % 7) {
      case 0:
        got = in.read();
        break;
      case 1:
        got = in.readShort();
        break;
      case 2:
        got = in.readInt();
        break;
      case 3:
        got = in.readLong();
        break;
      case 4:
        got = static_cast<int64_t>(in.readUTF().size());
        break;
      case 5:
        in.setPosition(i + 1 < size ? data[i + 1] : -1);
        break;
      default: {
        ByteBuffer inner(&bytes, in.position(), in.position() + (i + 1 < size ? data[i + 1] % 16 : 0));
        const int before = inner.position();
        (void)inner.readInt();
        // A read within the bound moves by its size and stays inside it; one past it fails.
        if (!inner.hasError() && (inner.position() != before + 4 || inner.position() > inner.limit())) __builtin_trap();
        if (inner.hasError() && inner.position() != before) __builtin_trap();
        break;
      }
    }
    if (in.remaining() < 0) __builtin_trap();
    if (failedBefore && (!in.hasError() || got != 0)) __builtin_trap();  // the error state is sticky
  }

  ByteVector out;
  ByteBuffer writer(&out);
  const std::string text(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  writer.writeUTF(text);
  writer.writeLong(static_cast<int64_t>(size) * -977);
  ByteBuffer reader(&out, 0);
  if (reader.readUTF() != text || reader.readLong() != static_cast<int64_t>(size) * -977 || reader.hasError())
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setUp(), true);
  (void)ready;
  if (size == 0) return 0;
  const int16_t requestId = kRequests[(data[0] & 0x7F) % (sizeof kRequests / sizeof kRequests[0])];
  auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
  if (requestId >= 0) request->setTag("GSPBID" + std::to_string(requestId));
  auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
  const bool failed = (data[0] & 0x80) != 0;
  response->setSucceed(!failed);
  response->setResponseCode(failed ? 500 : 200);
  response->getResponseData()->assign(data + 1, data + size);
  if (failed) response->setErrorBuffer(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  GSConnection::sharedInstance()->receive(nullptr, response.get());
  if (GSConnection::replyingTo() != -1) __builtin_trap();  // the parse left its mark behind
  // The configuration a login reply filled, read as the game reads it.
  if (const qsgConfig* config = qvSingleGame::getConfig())
    for (const auto& [key, value] : config->properties()) {
      (void)config->getIntProperty(key, 3);
      (void)config->getFloatProperty(key, 0.5f);
    }

  // The property-list decoder on its own, over the same bytes.
  ByteVector bytes(data + 1, data + size);
  ByteBuffer in(&bytes, 0);
  qsgConfig::Properties properties;
  if (qsgConfig::decodeProperties(&in, &properties) && in.hasError()) __builtin_trap();
  driveBuffer(data + 1, size - 1);
  engine::AutoreleasePool::current().drain();
  return 0;
}
