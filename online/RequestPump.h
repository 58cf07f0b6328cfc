// The queue core shared by the HTTP client and its socket twin: a request
// queue and a response queue, each under its own mutex, one worker thread
// woken by a counting semaphore, optional threads of their own for single
// requests, and the per-frame delivery on the render thread.
//
// Delivery: the owner's dispatcher timer runs on the engine scheduler and
// pauses itself (under the response mutex) when the response queue is
// empty. A thread that appends a response does so under the same mutex and
// then asks, through the scheduler's thread-safe post, for the dispatcher to
// resume; the resume runs after the append, so no response is stranded.
//
// Lifetime: shutdown() (render thread) stops and joins every thread, then
// drops what is left in both queues (one log line for each request so
// dropped), so the last reference to a request, a response or a callback
// target always goes on the render thread. The scheduler is held through
// its handle: a pump that outlives it delivers nothing and touches nothing.
#pragma once

#include <semaphore.h>

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/base/ref.h"
#include "engine/sched/scheduler.h"
#include "online/HttpRequest.h"

namespace quvora {

class RequestPump {
 public:
  // Fills the response for the request (any thread but the render thread,
  // except through runNow).
  using Transfer = std::function<void(HttpRequest*, HttpResponse*)>;

  // Schedules `dispatcher` on `owner` every frame, paused.
  RequestPump(engine::Ref* owner, engine::Scheduler* scheduler, engine::TimerFn dispatcher, Transfer transfer);
  ~RequestPump();
  RequestPump(const RequestPump&) = delete;
  RequestPump& operator=(const RequestPump&) = delete;

  // Creates the semaphore and starts the worker, once; true when running.
  bool start();
  // Queues the request for the worker; false when the worker cannot run.
  bool enqueue(HttpRequest* request);
  // Processes the request on a thread of its own.
  bool runDetached(HttpRequest* request);
  // Processes on the calling thread and calls the callback at once.
  void runNow(HttpRequest* request, engine::Ref* sender);
  // One response per call, in queue order (render thread).
  void dispatchOne(engine::Ref* sender);
  // The worker takes no more requests (the first step of a shutdown, before
  // the owner cuts the transfer in flight short).
  void stopTaking() { m_quit = true; }
  // Stops and joins every thread and drops both queues (render thread).
  void shutdown();

  // Whether the owner's dispatcher is paused (nothing left to deliver).
  bool isDispatcherPaused() const;
  // False once the scheduler it delivers to is gone (render thread).
  bool canDeliver() const { return m_handle && m_handle->alive(); }
  size_t queuedResponses() const;

 private:
  struct Wake {
    engine::Ref* target;
    bool alive = true;  // render thread only
  };
  struct Detached {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };

  void workerLoop();
  engine::RefPtr<HttpResponse> process(HttpRequest* request);
  void deliver(engine::RefPtr<HttpResponse> response);
  // Calls the request's callback, when it names one.
  static void callBack(HttpResponse* response, engine::Ref* sender);
  void reapDetached();
  // The live scheduler, or null (render thread).
  engine::Scheduler* scheduler() const { return m_handle ? m_handle->scheduler() : nullptr; }

  engine::Ref* m_owner;
  std::shared_ptr<engine::SchedulerHandle> m_handle;
  engine::TimerFn m_dispatcher;
  Transfer m_transfer;
  std::shared_ptr<Wake> m_wake;

  mutable std::mutex m_requestMutex;
  std::deque<engine::RefPtr<HttpRequest>> m_requests;
  mutable std::mutex m_responseMutex;
  std::deque<engine::RefPtr<HttpResponse>> m_responses;

  sem_t m_semaphore;
  bool m_started = false;
  std::atomic<bool> m_quit{false};
  std::atomic<bool> m_workerAlive{false};
  std::thread m_worker;
  std::list<Detached> m_detached;
};

}  // namespace quvora
