#include "online/GSConnection.h"

#include <cstdlib>

#include "engine/base/log.h"
#include "online/HttpClient.h"
#include "online/OnlineSettings.h"

namespace quvora {

namespace {
GSConnection* g_connection = nullptr;
int16_t g_replyingTo = -1;
constexpr const char* kTagPrefix = "GSPBID";

int16_t idFromTag(const std::string& tag) {
  // Needs the six-character prefix and at least one more character: "GSPBID12" gives 12, a foreign
  // tag gives -1.
  if (tag.size() < 7 || tag.compare(0, 6, kTagPrefix) != 0) return -1;
  return static_cast<int16_t>(std::strtol(tag.c_str() + 6, nullptr, 10));
}

const char* describe(int result) {
  switch (result) {
    case GSProtocol::kShort:
      return "trailing bytes too short for a frame";
    case GSProtocol::kBadMarker:
      return "wrong frame marker";
    case GSProtocol::kBadLength:
      return "bad frame length";
    case GSProtocol::kDecodeFailed:
      return "a body read past its frame";
    default:
      return "unknown";
  }
}
}  // namespace

GSConnection* GSConnection::sharedInstance() {
  if (!g_connection) g_connection = new GSConnection();
  return g_connection;
}

bool GSConnection::hasInstance() { return g_connection != nullptr; }

void GSConnection::purgeSharedInstance() {
  if (!g_connection) return;
  GSConnection* c = g_connection;
  // Cleared before the release, so hasInstance() is already false for code that runs during it.
  g_connection = nullptr;
  c->release();
}

int16_t GSConnection::replyingTo() { return g_replyingTo; }

GSConnection::GSConnection() : clock_(&currentTimeMillis) {
  HttpClient* client = HttpClient::getInstance();
  client->applySettings(onlineSettings());
  HttpClient::setProxyByDevice();
}

// The frame lives on the stack, which works because its bytes and id are copied into the request
// before returning. A before-send hook must not keep the frame pointer.
bool GSConnection::send(GSPBody* body, bool flag) {
  GSProtocol frame;
  frame.setBody(body);
  return send(&frame, flag);
}

bool GSConnection::send(GSProtocol* frame, bool flag) {
  GSPBody* body = frame ? frame->body() : nullptr;
  if (!body) return false;
  const std::string url = body->getUrl();
  if (url.empty()) return false;  // online is off
  auto request = engine::RefPtr<HttpRequest>::adopt(new HttpRequest());
  if (!frame->write(request->getRequestData())) {
    engine::log("online: body %d could not be encoded; not sent", body->getId());
    return false;
  }
  ++inFlight_;
  if (flag && beforeSend_) beforeSend_(this, frame, flag);
  request->setUseProxy(body->useProxy());
  request->setUrl(url);
  request->setRequestType(HttpRequest::kPost);
  request->setResponseCallback(this, httpCallback(&GSConnection::receive));
  request->setTag(kTagPrefix + std::to_string(body->getId()));
  HttpClient* client = HttpClient::getInstance();
  const bool queued = body->useProxy() ? client->sendInNewThread(request) : client->send(request);
  if (!queued) {
    --inFlight_;
    engine::log("online: body %d not sent: the HTTP client cannot run", body->getId());
  }
  return queued;
}

void GSConnection::receive(engine::Ref* sender, void* data) {
  if (inFlight_ > 0) --inFlight_;
  auto* response = static_cast<HttpResponse*>(data);
  if (afterReceive_) afterReceive_(this, sender, response);
  if (!response) return;
  // A failed reply stamps the time as well: any answer is a sign of life.
  lastReceiveTime_ = now();
  HttpRequest* request = response->getHttpRequest();
  const int16_t id = request ? idFromTag(request->getTag()) : -1;
  if (response->isSucceed()) {
    parseReply(response, id);
    return;
  }
  engine::log("online: body %d failed (HTTP %d): %s", id, response->getResponseCode(),
              response->getErrorBuffer().empty() ? "-" : response->getErrorBuffer().c_str());
  if (id < 0) return;
  if (GSPBody* body = GSPBody::newBodyInstance(id)) {
    body->sendFailed(1, response->getErrorBuffer().c_str());
    body->release();
  }
}

void GSConnection::parseReply(HttpResponse* response, int16_t requestId) {
  ByteBuffer in(response->getResponseData(), 0);
  // Saved and put back at the end, so a reply parsed from inside another body's process() restores
  // the outer id.
  const int16_t outer = g_replyingTo;
  g_replyingTo = requestId;
  int frames = 0;
  // Even one leftover byte enters the loop, so a truncated tail is logged instead of being
  // ignored.
  while (in.remaining() >= 1) {
    GSProtocol protocol;
    const int at = in.position();
    const int result = protocol.read(&in);
    // Frames before the bad one have already been processed and stay applied.
    if (result < 0) {
      engine::log("online: reply to body %d dropped from byte %d after %d frame(s): %s", requestId, at, frames,
                  describe(result));
      break;
    }
    ++frames;
  }
  g_replyingTo = outer;
}

bool GSConnection::accessFailBy(float seconds) const {
  if (lastReceiveTime_ <= 0) return false;
  return static_cast<float>(now() - lastReceiveTime_) > seconds * 1000.f;
}

}  // namespace quvora
