#include "online/RequestPump.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/base/log.h"

namespace quvora {

RequestPump::RequestPump(engine::Ref* owner, engine::Scheduler* scheduler, engine::TimerFn dispatcher,
                         Transfer transfer)
    : m_owner(owner),
      m_handle(scheduler ? scheduler->handle() : nullptr),
      m_dispatcher(dispatcher),
      m_transfer(std::move(transfer)),
      m_wake(std::make_shared<Wake>(Wake{owner})) {
  if (scheduler) scheduler->addTimer(m_owner, m_dispatcher, 0.f, engine::Scheduler::kRepeatForever, 0.f, true);
}

RequestPump::~RequestPump() { shutdown(); }

bool RequestPump::start() {
  if (m_started) return m_workerAlive.load();
  if (sem_init(&m_semaphore, 0, 0) != 0) {
    engine::log("Init HttpRequest Semaphore failed");
    return false;
  }
  m_quit = false;
  m_workerAlive = true;
  try {
    m_worker = std::thread([this] { workerLoop(); });
  } catch (const std::system_error& e) {
    engine::log("online: the HTTP worker thread could not start: %s", e.what());
    m_workerAlive = false;
    sem_destroy(&m_semaphore);
    return false;
  }
  // Only now is the client ready: a failure above is retried at the next send.
  m_started = true;
  return true;
}

bool RequestPump::enqueue(HttpRequest* request) {
  if (!start() || !m_workerAlive.load()) return false;
  if (!request) return true;
  {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    m_requests.emplace_back(request);
  }
  sem_post(&m_semaphore);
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
    m_detached.push_back(Detached{std::move(t), done});
  } catch (const std::system_error& e) {
    engine::log("online: a request thread could not start: %s", e.what());
    return false;
  }
  return true;
}

void RequestPump::runNow(HttpRequest* request, engine::Ref* sender) {
  if (!request) return;
  callBack(process(request).get(), sender);
}

void RequestPump::callBack(HttpResponse* response, engine::Ref* sender) {
  HttpRequest* request = response->getHttpRequest();
  if (request && request->getTarget() && request->getSelector())
    (request->getTarget()->*(request->getSelector()))(sender, response);
}

engine::RefPtr<HttpResponse> RequestPump::process(HttpRequest* request) {
  auto response = engine::RefPtr<HttpResponse>::adopt(new HttpResponse(request));
  if (m_transfer) m_transfer(request, response.get());
  return response;
}

void RequestPump::deliver(engine::RefPtr<HttpResponse> response) {
  {
    std::lock_guard<std::mutex> lock(m_responseMutex);
    m_responses.push_back(std::move(response));
  }
  if (m_handle) {
    // Runs on the render thread of the scheduler it was posted to, which is
    // alive while it runs.
    std::shared_ptr<engine::SchedulerHandle> handle = m_handle;
    std::shared_ptr<Wake> wake = m_wake;
    handle->post([handle, wake] {
      if (wake->alive)
        if (engine::Scheduler* s = handle->scheduler()) s->resumeTarget(wake->target);
    });
  }
}

void RequestPump::workerLoop() {
  for (;;) {
    if (sem_wait(&m_semaphore) != 0) {
      if (errno == EINTR) continue;
      engine::log("HttpRequest async thread semaphore error: %s\n", std::strerror(errno));
      break;
    }
    if (m_quit.load()) break;
    engine::RefPtr<HttpRequest> request;
    {
      std::lock_guard<std::mutex> lock(m_requestMutex);
      if (m_requests.empty()) continue;
      request = std::move(m_requests.front());
      m_requests.pop_front();
    }
    engine::RefPtr<HttpResponse> response = process(request.get());
    request.reset();  // not the last reference: the response holds one
    deliver(std::move(response));
  }
  // Requests still queued are dropped by shutdown() on the render thread.
  m_workerAlive = false;
}

void RequestPump::dispatchOne(engine::Ref* sender) {
  engine::RefPtr<HttpResponse> response;
  {
    std::lock_guard<std::mutex> lock(m_responseMutex);
    if (!m_responses.empty()) {
      response = std::move(m_responses.front());
      m_responses.pop_front();
    }
    if (m_responses.empty())
      if (engine::Scheduler* s = scheduler()) s->pauseTarget(m_owner);
  }
  if (response) callBack(response.get(), sender);
}

void RequestPump::reapDetached() {
  for (auto it = m_detached.begin(); it != m_detached.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = m_detached.erase(it);
    } else {
      ++it;
    }
  }
}

void RequestPump::shutdown() {
  if (m_started) {
    m_quit = true;
    sem_post(&m_semaphore);
    if (m_worker.joinable()) m_worker.join();
    sem_destroy(&m_semaphore);
    m_started = false;
  }
  for (auto& d : m_detached)
    if (d.thread.joinable()) d.thread.join();
  m_detached.clear();
  m_wake->alive = false;
  if (engine::Scheduler* s = scheduler()) s->removeTimer(m_owner, m_dispatcher);
  m_handle.reset();
  std::deque<engine::RefPtr<HttpRequest>> requests;
  std::deque<engine::RefPtr<HttpResponse>> responses;
  {
    std::lock_guard<std::mutex> lock(m_requestMutex);
    requests.swap(m_requests);
  }
  {
    std::lock_guard<std::mutex> lock(m_responseMutex);
    responses.swap(m_responses);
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
  std::lock_guard<std::mutex> lock(m_responseMutex);
  return m_responses.size();
}

bool RequestPump::isDispatcherPaused() const {
  const engine::Scheduler* s = scheduler();
  return s && s->isTargetPaused(m_owner);
}

}  // namespace quvora
