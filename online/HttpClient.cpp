#include "online/HttpClient.h"

#include <curl/curl.h>

#include <mutex>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "online/OnlineSettings.h"
#include "online/RequestPump.h"

namespace quvora {

namespace {

std::mutex g_proxyMutex;
std::string g_proxyAddress;
HttpClient* g_client = nullptr;

// Must finish before a pump thread can reach curl_easy_init, which would otherwise attempt the
// global set-up lazily on that thread.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct Sink {
  ByteVector* body;
  size_t cap;
  bool overCap = false;
};

size_t writeData(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Testing n against the cap first keeps cap - n from wrapping around. With a cap of 100 and 90
  // bytes stored, 20 more are refused because 90 > 80, while 10 more fill the cap exactly and are
  // accepted.
  if (n > sink->cap || sink->body->size() > sink->cap - n) {
    sink->overCap = true;
    return 0;  // libcurl fails the transfer with a write error
  }
  sink->body->insert(sink->body->end(), data, data + n);
  return n;
}

}  // namespace

// Returns a copy made under the lock, so a transfer keeps a stable address while another thread
// sets a new one.
std::string proxyAddress() {
  std::lock_guard<std::mutex> lock(g_proxyMutex);
  return g_proxyAddress;
}

void setProxyAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(g_proxyMutex);
  g_proxyAddress = address;
}

HttpClient* HttpClient::getInstance() {
  // One left over from a director that has gone delivers nowhere: start afresh.
  if (g_client && !g_client->pump_->canDeliver()) destroyInstance();
  if (!g_client) g_client = new HttpClient(&engine::Director::instance().scheduler());
  return g_client;
}

bool HttpClient::hasInstance() { return g_client != nullptr; }

void HttpClient::destroyInstance() {
  if (!g_client) return;
  HttpClient* client = g_client;
  g_client = nullptr;
  client->stop();
  client->release();
}

void HttpClient::setProxyByDevice() {
  const int op = onlineDeviceInfo().teleOperator;
  const char* key = op == 1 ? onlinekeys::kProxyOperator1 : op == 2 ? onlinekeys::kProxyOperator2 : nullptr;
  if (!key) return;
  const std::string proxy = onlineSettings().getText(key, "");
  // An empty setting for operator 1 or 2 skips the check and clears the proxy.
  if (!proxy.empty() && !isValidEndpoint(proxy)) {
    engine::log("online: the carrier proxy setting is not a valid host:port; no proxy is used");
    return;
  }
  setProxyAddress(proxy);
}

HttpClient::HttpClient(engine::Scheduler* scheduler) {
  initCurlOnce();
  pump_ = std::make_unique<RequestPump>(this, scheduler, engine::timerFn(&HttpClient::dispatchResponseCallbacks),
                                        [this](HttpRequest* rq, HttpResponse* rs) { transfer(rq, rs); });
}

HttpClient::~HttpClient() {
  stop();
  if (g_client == this) g_client = nullptr;
}

void HttpClient::stop() {
  // In this order: a request still queued is dropped unsent rather than
  // started and cut short.
  pump_->stopTaking();
  abortTransfers();
  pump_->shutdown();
}

void HttpClient::abortTransfers() {
  std::lock_guard<std::mutex> lock(activeMutex_);
  aborting_ = true;
  for (void* multi : active_) curl_multi_wakeup(static_cast<CURLM*>(multi));
}

bool HttpClient::perform(void* easy, int* result) {
  CURL* curl = static_cast<CURL*>(easy);
  CURLM* multi = curl_multi_init();
  if (!multi) {
    *result = curl_easy_perform(curl);
    return true;
  }
  bool aborted = false;
  {
    std::lock_guard<std::mutex> lock(activeMutex_);
    aborted = aborting_.load();
    if (!aborted) active_.insert(multi);
  }
  CURLcode rc = CURLE_FAILED_INIT;
  if (!aborted && curl_multi_add_handle(multi, curl) == CURLM_OK) {
    int running = 1;
    // The stop wakes the poll; the time limits are libcurl's own.
    while (!(aborted = aborting_.load())) {
      if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) rc = msg->data.result;
    curl_multi_remove_handle(multi, curl);
  }
  {
    std::lock_guard<std::mutex> lock(activeMutex_);
    active_.erase(multi);
  }
  curl_multi_cleanup(multi);
  *result = rc;
  return !aborted;
}

bool HttpClient::lazyInitThreadSemphore() { return pump_->start(); }

bool HttpClient::send(HttpRequest* request) { return pump_->enqueue(request); }

bool HttpClient::sendInNewThread(HttpRequest* request) { return pump_->runDetached(request); }

void HttpClient::sendNow(HttpRequest* request) { pump_->runNow(request, this); }

void HttpClient::dispatchResponseCallbacks(float) { pump_->dispatchOne(this); }

bool HttpClient::isDispatcherPaused() const { return pump_->isDispatcherPaused(); }

size_t HttpClient::queuedResponses() const { return pump_->queuedResponses(); }

// The setters raise a stored 0 to 1, so it never reaches CURLOPT_TIMEOUT, where 0 means no limit.
// A transfer that has already read its limits keeps them.
void HttpClient::applySettings(const OnlineSettings& settings) {
  setTimeoutForConnect(settings.getInt(onlinekeys::kConnectTimeout, kDefaultConnectTimeout));
  setTimeoutForRead(settings.getInt(onlinekeys::kTotalTimeout, kDefaultTotalTimeout));
  setMaxReplyBytes(settings.getInt(onlinekeys::kReplyCap, kDefaultReplyCap));
}

void HttpClient::transfer(HttpRequest* request, HttpResponse* response) {
  const int type = request->getRequestType();
  if (type != HttpRequest::kGet && type != HttpRequest::kPost) {
    response->setErrorBuffer("unsupported request type");
    return;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    response->setErrorBuffer("curl_easy_init failed");
    return;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  Sink sink{response->getResponseData(), static_cast<size_t>(maxReplyBytes_.load())};
  const std::string proxy = request->getUseProxy() ? proxyAddress() : std::string();
  curl_slist* headers = nullptr;
  for (const std::string& line : request->getHeaders()) headers = curl_slist_append(headers, line.c_str());

  const ByteVector& data = request->requestData();
  bool ok = curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutForRead_.load())) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeoutForConnect_.load())) == CURLE_OK &&
            // Always explicit: an empty proxy keeps environment proxies out.
            curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L) == CURLE_OK &&
            (!headers || curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers) == CURLE_OK) &&
            curl_easy_setopt(curl, CURLOPT_URL, request->getUrl().c_str()) == CURLE_OK &&
            (type != HttpRequest::kGet || curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK) &&
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeData) == CURLE_OK &&
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
  if (ok && type == HttpRequest::kPost) {
    ok = curl_easy_setopt(curl, CURLOPT_POST, 1L) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data.empty() ? "" : data.data()) == CURLE_OK &&
         curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size())) == CURLE_OK;
  }
  if (!ok) {
    response->setErrorBuffer(errorBuffer[0] ? errorBuffer : "a transfer option was refused");
  } else if (int result = CURLE_OK; !perform(curl, &result)) {
    response->getResponseData()->clear();
    response->setErrorBuffer("aborted: the client stopped");
  } else {
    const CURLcode rc = static_cast<CURLcode>(result);
    if (rc == CURLE_OK) {
      long code = -1;
      if (curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) {
        response->setResponseCode(static_cast<int>(code));
        response->setSucceed(code == 200);
      } else {
        response->setErrorBuffer("no response code");
      }
    } else if (sink.overCap) {
      response->getResponseData()->clear();
      response->setErrorBuffer("reply larger than " + std::to_string(sink.cap) + " bytes");
    } else {
      response->getResponseData()->clear();
      response->setErrorBuffer(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc));
    }
  }
  if (headers) curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}

}  // namespace quvora
