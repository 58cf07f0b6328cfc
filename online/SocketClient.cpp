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
  if (g_socketClient && !g_socketClient->m_pump->canDeliver()) destroyInstance();
  if (!g_socketClient) g_socketClient = new qvSocketClient(&engine::Director::instance().scheduler());
  return g_socketClient;
}

void qvSocketClient::destroyInstance() {
  if (!g_socketClient) return;
  qvSocketClient* client = g_socketClient;
  g_socketClient = nullptr;
  client->m_pump->shutdown();
  client->release();
}

qvSocketClient::qvSocketClient(engine::Scheduler* scheduler) {
  (void)m_timeoutForConnect;
  (void)m_timeoutForRead;
  m_pump = std::make_unique<RequestPump>(this, scheduler, engine::timerFn(&qvSocketClient::dispatchResponseCallbacks),
                                         [](HttpRequest* rq, HttpResponse* rs) { qvsc_processGetTask(rq, rs); });
}

qvSocketClient::~qvSocketClient() {
  m_pump->shutdown();
  if (g_socketClient == this) g_socketClient = nullptr;
}

bool qvSocketClient::send(HttpRequest* request) { return m_pump->enqueue(request); }

void qvSocketClient::dispatchResponseCallbacks(float) { m_pump->dispatchOne(this); }

bool qvSocketClient::isDispatcherPaused() const { return m_pump->isDispatcherPaused(); }

}  // namespace quvora
