#include "online/SocketClient.h"

#include "engine/director/director.h"
#include "online/RequestPump.h"

namespace quvora {

namespace {
qvSocketClient* g_socketClient = nullptr;
}

bool qvsc_processGetTask(HttpRequest*, HttpResponse* response) {
  response->setSucceed(false);
  response->setResponseCode(-1);
  response->setErrorBuffer(kSocketNotImplemented);
  return false;
}

qvSocketClient* qvSocketClient::getInstance() {
  // One left over from a director that has gone delivers nowhere: start afresh.
  if (g_socketClient && !g_socketClient->pump_->canDeliver()) destroyInstance();
  if (!g_socketClient) g_socketClient = new qvSocketClient(&engine::Director::instance().scheduler());
  return g_socketClient;
}

void qvSocketClient::destroyInstance() {
  if (!g_socketClient) return;
  qvSocketClient* client = g_socketClient;
  g_socketClient = nullptr;
  client->pump_->shutdown();
  client->release();
}

qvSocketClient::qvSocketClient(engine::Scheduler* scheduler) {
  (void)timeoutForConnect_;
  (void)timeoutForRead_;
  pump_ = std::make_unique<RequestPump>(this, scheduler, engine::timerFn(&qvSocketClient::dispatchResponseCallbacks),
                                        [](HttpRequest* rq, HttpResponse* rs) { qvsc_processGetTask(rq, rs); });
}

qvSocketClient::~qvSocketClient() {
  pump_->shutdown();
  if (g_socketClient == this) g_socketClient = nullptr;
}

bool qvSocketClient::send(HttpRequest* request) { return pump_->enqueue(request); }

void qvSocketClient::dispatchResponseCallbacks(float) { pump_->dispatchOne(this); }

bool qvSocketClient::isDispatcherPaused() const { return pump_->isDispatcherPaused(); }

}  // namespace quvora
