// The single sender of online messages: wraps a body in a frame, posts it to
// the body's URL with the HTTP client, and parses every frame of the reply
// on the render thread.
//
// A reply is parsed only as far as it is sound: each frame within its own
// bounds, each frame applied only after its decode completed; at the first
// bad frame the rest is dropped with one log line. A failed transfer is
// logged once with the body id, the HTTP status and the transfer error (no
// URL, no identifiers).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/base/ref.h"
#include "framework/qvDevice.h"  // currentTimeMillis
#include "online/GSProtocol.h"
#include "online/HttpRequest.h"

namespace quvora {

class GSConnection : public engine::Ref {
 public:
  using BeforeSend = std::function<void(GSConnection*, GSProtocol*, bool)>;
  using AfterReceive = std::function<void(GSConnection*, engine::Ref*, HttpResponse*)>;
  using Clock = std::function<int64_t()>;

  static GSConnection* sharedInstance();
  static bool hasInstance();
  // Drops the connection (tests); requests in flight keep it until answered.
  static void purgeSharedInstance();
  // The id of the request whose reply is being parsed; -1 outside a parse.
  static int16_t replyingTo();

  GSConnection();

  // Encodes the body now and posts it; false when nothing went out (online
  // off, a body that cannot be encoded, or a client that cannot run).
  bool send(GSPBody* body, bool flag);
  bool send(GSProtocol* frame, bool flag);
  // The HTTP callback; `data` is the HttpResponse.
  void receive(engine::Ref* sender, void* data);

  bool isWaiting() const { return isWaiting_; }
  // Whether any request is still unanswered.
  bool isConnectting() const { return inFlight_ > 0; }
  int inFlight() const { return inFlight_; }
  // False before any reply; otherwise whether more than `seconds` passed
  // since the last one. A failed reply counts as a sign of life too.
  bool accessFailBy(float seconds) const;
  int64_t lastReceiveTime() const { return lastReceiveTime_; }

  void setBeforeSend(BeforeSend hook) { beforeSend_ = std::move(hook); }
  void setAfterReceive(AfterReceive hook) { afterReceive_ = std::move(hook); }
  // Milliseconds of wall-clock time (tests inject their own).
  void setClock(Clock clock) { clock_ = std::move(clock); }

 private:
  void parseReply(HttpResponse* response, int16_t requestId);
  // The injected clock, or the wall clock when none is set.
  int64_t now() const { return clock_ ? clock_() : currentTimeMillis(); }

  BeforeSend beforeSend_;
  AfterReceive afterReceive_;
  bool isWaiting_ = false;
  int inFlight_ = 0;
  int64_t lastReceiveTime_ = 0;
  Clock clock_;
};

}  // namespace quvora
