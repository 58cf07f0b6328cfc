// The socket client: the HTTP client's queue, worker and per-frame delivery
// with a transfer step that is not implemented. It never claims to have sent
// anything: every request comes back failed, with an empty body, code -1 and
// the error text "socket transport not implemented". Nothing in the game
// sends through it.
#pragma once

#include <memory>

#include "engine/base/ref.h"
#include "engine/sched/scheduler.h"
#include "online/HttpRequest.h"

namespace quvora {

class RequestPump;

constexpr const char* kSocketNotImplemented = "socket transport not implemented";

// The transfer step: sends nothing, and says so.
bool qvsc_processGetTask(HttpRequest* request, HttpResponse* response);

class qvSocketClient : public engine::Ref {
 public:
  static qvSocketClient* getInstance();
  static void destroyInstance();

  explicit qvSocketClient(engine::Scheduler* scheduler);
  ~qvSocketClient() override;

  bool send(HttpRequest* request);
  void dispatchResponseCallbacks(float dt);
  bool isDispatcherPaused() const;

 private:
  // Kept like the HTTP client's time limits; unused.
  int timeoutForConnect_ = 30;
  int timeoutForRead_ = 60;
  std::unique_ptr<RequestPump> pump_;
};

}  // namespace quvora
