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
  void stopTaking() { quit_ = true; }
  // Stops and joins every thread and drops both queues (render thread).
  void shutdown();

  // Whether the owner's dispatcher is paused (nothing left to deliver).
  bool isDispatcherPaused() const;
  // False once the scheduler it delivers to is gone (render thread).
  bool canDeliver() const { return handle_ && handle_->alive(); }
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
  engine::Scheduler* scheduler() const { return handle_ ? handle_->scheduler() : nullptr; }

  engine::Ref* owner_;
  std::shared_ptr<engine::SchedulerHandle> handle_;
  engine::TimerFn dispatcher_;
  Transfer transfer_;
  std::shared_ptr<Wake> wake_;

  mutable std::mutex requestMutex_;
  std::deque<engine::RefPtr<HttpRequest>> requests_;
  mutable std::mutex responseMutex_;
  std::deque<engine::RefPtr<HttpResponse>> responses_;

  sem_t semaphore_;
  bool started_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> workerAlive_{false};
  std::thread worker_;
  std::list<Detached> detached_;
};

}  // namespace quvora
