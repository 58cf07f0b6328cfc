// The HTTP client: runs requests with libcurl away from the render thread
// and hands every response back on the render thread, one per frame, to the
// callback the request names.
//
// Ordinary requests go through one worker thread; a request marked for the
// proxy runs on a thread of its own. Stopping the client (destroyInstance,
// or the destructor) aborts the transfers in flight at once instead of
// waiting out their time limits; every request it drops is logged. Every transfer sets an explicit proxy
// (the configured one, or none: environment proxies are never used), turns
// signals off, allows only http and https, and caps the reply body. URLs and
// bodies are never logged: they carry identifiers.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "engine/base/ref.h"
#include "engine/sched/scheduler.h"
#include "online/HttpRequest.h"

namespace quvora {

class OnlineSettings;
class RequestPump;

// The proxy as host:port, empty for none (thread-safe).
std::string proxyAddress();
void setProxyAddress(const std::string& address);

class HttpClient : public engine::Ref {
 public:
  // The singleton on the director's scheduler, created on first use (and
  // again when the director it was made for has gone).
  static HttpClient* getInstance();
  // Stops the threads and drops the singleton (render thread).
  static void destroyInstance();
  static bool hasInstance();
  // Proxy for the device's carrier operator, from the settings: operator 1
  // and 2 pick their configured proxies; other operators leave it unchanged.
  static void setProxyByDevice();

  // A client delivering on the given scheduler. Clients made directly are
  // destroyed with release() on the render thread.
  explicit HttpClient(engine::Scheduler* scheduler);
  ~HttpClient() override;

  // Queues the request; false when the worker cannot run. A null request
  // does nothing.
  bool send(HttpRequest* request);
  // Runs the request on a thread of its own.
  bool sendInNewThread(HttpRequest* request);
  // Runs the request on the calling thread and calls back at once. It
  // blocks for up to the time limits: for tests and tools only.
  void sendNow(HttpRequest* request);
  void setProxy(const std::string& address) { setProxyAddress(address); }
  bool lazyInitThreadSemphore();
  void dispatchResponseCallbacks(float dt);

  // Time limits in seconds; values below 1 are taken as 1.
  void setTimeoutForConnect(int seconds) { timeoutForConnect_ = seconds < 1 ? 1 : seconds; }
  int getTimeoutForConnect() const { return timeoutForConnect_; }
  void setTimeoutForRead(int seconds) { timeoutForRead_ = seconds < 1 ? 1 : seconds; }
  int getTimeoutForRead() const { return timeoutForRead_; }
  // The largest reply body accepted; a longer one fails the transfer.
  void setMaxReplyBytes(long bytes) { maxReplyBytes_ = bytes < 1 ? 1 : bytes; }
  long getMaxReplyBytes() const { return maxReplyBytes_; }
  // Time limits and reply cap from the settings (defaults 30 s, 60 s, 1 MiB).
  void applySettings(const OnlineSettings& settings);

  bool isDispatcherPaused() const;
  size_t queuedResponses() const;

 private:
  void transfer(HttpRequest* request, HttpResponse* response);
  // Runs the configured transfer until it ends or the client stops; false
  // when it was cut short by the stop.
  bool perform(void* easy, int* result);
  // Every transfer in flight ends now, and none starts any more.
  void abortTransfers();
  void stop();

  std::mutex activeMutex_;
  std::set<void*> active_;  // the multi handles of the transfers in flight
  std::atomic<bool> aborting_{false};

  std::atomic<int> timeoutForConnect_{30};
  std::atomic<int> timeoutForRead_{60};
  std::atomic<long> maxReplyBytes_{1 << 20};
  std::unique_ptr<RequestPump> pump_;
};

}  // namespace quvora
