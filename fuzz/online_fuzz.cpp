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
  engine::AutoreleasePool::current().drain();
  return 0;
}
