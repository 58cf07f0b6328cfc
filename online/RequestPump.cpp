#include "online/RequestPump.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/base/log.h"

namespace quvora {

RequestPump::RequestPump(engine::Ref* owner, engine::Scheduler* scheduler, engine::TimerFn dispatcher,
                         Transfer transfer)
    : owner_(owner),
      handle_(scheduler ? scheduler->handle() : nullptr),
      dispatcher_(dispatcher),
      transfer_(std::move(transfer)),
      wake_(std::make_shared<Wake>(Wake{owner})) {
  if (scheduler) scheduler->addTimer(owner_, dispatcher_, 0.f, engine::Scheduler::kRepeatForever, 0.f, true);
}

RequestPump::~RequestPump() { shutdown(); }

bool RequestPump::start() {
  if (started_) return workerAlive_.load();
  if (sem_init(&semaphore_, 0, 0) != 0) {
    engine::log(engine::LogLevel::kError, "Init HttpRequest Semaphore failed");
    return false;
  }
  quit_ = false;
  workerAlive_ = true;
  try {
    worker_ = std::thread([this] { workerLoop(); });
  } catch (const std::system_error& e) {
    engine::log(engine::LogLevel::kError, "online: the HTTP worker thread could not start: %s", e.what());
    workerAlive_ = false;
    sem_destroy(&semaphore_);
    return false;
  }
  // Only now is the client ready: a failure above is retried at the next send.
  started_ = true;
  return true;
}

bool RequestPump::enqueue(HttpRequest* request) {
  if (!start() || !workerAlive_.load()) return false;
  if (!request) return true;
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    requests_.emplace_back(request);
  }
  sem_post(&semaphore_);
  return true;
}

bool RequestPump::runDetached(HttpRequest* request) {
  if (!start()) return false;
  if (!request) return true;
  reapDetached();
  engine::RefPtr<HttpRequest> keep(request);
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    std::thread t([this, keep, done]() mutable {
      engine::RefPtr<HttpResponse> response = process(keep.get());
      keep.reset();  // the response holds the request now
      deliver(std::move(response));
      done->store(true);
    });
    detached_.push_back(Detached{std::move(t), done});
  } catch (const std::system_error& e) {
    engine::log(engine::LogLevel::kError, "online: a request thread could not start: %s", e.what());
    return false;
  }
  return true;
}

void RequestPump::runNow(HttpRequest* request, engine::Ref* sender) {
  if (!request) return;
  // The temporary reference lasts to the end of the statement and keeps the response alive during
  // the callback.
  callBack(process(request).get(), sender);
}

void RequestPump::callBack(HttpResponse* response, engine::Ref* sender) {
  HttpRequest* request = response->getHttpRequest();
  if (request && request->getTarget() && request->getSelector())
    (request->getTarget()->*(request->getSelector()))(sender, response);
}

engine::RefPtr<HttpResponse> RequestPump::process(HttpRequest* request) {
  auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
  if (transfer_) transfer_(request, response.get());
  return response;
}

void RequestPump::deliver(engine::RefPtr<HttpResponse> response) {
  {
    std::lock_guard<std::mutex> lock(responseMutex_);
    responses_.push_back(std::move(response));
  }
  if (handle_) {
    // Runs on the render thread of the scheduler it was posted to, which is
    // alive while it runs.
    std::shared_ptr<engine::SchedulerHandle> handle = handle_;
    std::shared_ptr<Wake> wake = wake_;
    handle->post([handle, wake] {
      if (wake->alive)
        if (engine::Scheduler* s = handle->scheduler()) s->resumeTarget(wake->target);
    });
  }
}

void RequestPump::workerLoop() {
  for (;;) {
    if (sem_wait(&semaphore_) != 0) {
      if (errno == EINTR) continue;
      engine::log(engine::LogLevel::kError, "HttpRequest async thread semaphore error: %s\n", std::strerror(errno));
      break;
    }
    if (quit_.load()) break;
    engine::RefPtr<HttpRequest> request;
    {
      std::lock_guard<std::mutex> lock(requestMutex_);
      if (requests_.empty()) continue;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    engine::RefPtr<HttpResponse> response = process(request.get());
    request.reset();  // not the last reference: the response holds one
    deliver(std::move(response));
  }
  // Requests still queued are dropped by shutdown() on the render thread.
  workerAlive_ = false;
}

void RequestPump::dispatchOne(engine::Ref* sender) {
  engine::RefPtr<HttpResponse> response;
  {
    std::lock_guard<std::mutex> lock(responseMutex_);
    if (!responses_.empty()) {
      response = std::move(responses_.front());
      responses_.pop_front();
    }
    if (responses_.empty())
      if (engine::Scheduler* s = scheduler()) s->pauseTarget(owner_);
  }
  if (response) callBack(response.get(), sender);
}

void RequestPump::reapDetached() {
  for (auto it = detached_.begin(); it != detached_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = detached_.erase(it);
    } else {
      ++it;
    }
  }
}

void RequestPump::shutdown() {
  if (started_) {
    quit_ = true;
    sem_post(&semaphore_);
    if (worker_.joinable()) worker_.join();
    sem_destroy(&semaphore_);
    started_ = false;
  }
  for (auto& d : detached_)
    if (d.thread.joinable()) d.thread.join();
  detached_.clear();
  wake_->alive = false;
  if (engine::Scheduler* s = scheduler()) s->removeTimer(owner_, dispatcher_);
  handle_.reset();
  std::deque<engine::RefPtr<HttpRequest>> requests;
  std::deque<engine::RefPtr<HttpResponse>> responses;
  {
    std::lock_guard<std::mutex> lock(requestMutex_);
    requests.swap(requests_);
  }
  {
    std::lock_guard<std::mutex> lock(responseMutex_);
    responses.swap(responses_);
  }
  // The tag names the message kind only; URLs and bodies carry identifiers.
  auto tagOf = [](const HttpRequest* r) { return r && !r->getTag().empty() ? r->getTag() : std::string("(untagged)"); };
  for (const auto& r : requests)
    engine::log("online: request %s dropped at shutdown: not sent", tagOf(r.get()).c_str());
  for (const auto& r : responses) {
    const std::string why = r->isSucceed()                ? "its reply came too late to be delivered"
                            : r->getErrorBuffer().empty() ? "its failed reply was not delivered"
                                                          : r->getErrorBuffer();
    engine::log("online: request %s dropped at shutdown: %s", tagOf(r->getHttpRequest()).c_str(), why.c_str());
  }
}

size_t RequestPump::queuedResponses() const {
  std::lock_guard<std::mutex> lock(responseMutex_);
  return responses_.size();
}

bool RequestPump::isDispatcherPaused() const {
  const engine::Scheduler* s = scheduler();
  return s && s->isTargetPaused(owner_);
}

}  // namespace quvora
