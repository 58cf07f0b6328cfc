// One HTTP request and its response, handed between the render thread and
// the HTTP client's threads. Their reference counts are atomic (engine::Ref);
// the client arranges for every final release to happen on the render
// thread, so the callback target is only ever released there.
#pragma once

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "online/ByteBuffer.h"

namespace quvora {

class HttpRequest : public engine::Ref {
 public:
  enum Type { kGet = 0, kPost = 1, kUnknown = 2 };
  // Called as (target->*selector)(sender, response).
  using Callback = void (engine::Ref::*)(engine::Ref* sender, void* data);

  HttpRequest() = default;
  ~HttpRequest() override;

  void setRequestType(int type) { m_type = type; }
  int getRequestType() const { return m_type; }
  void setUrl(const std::string& url) { m_url = url; }
  const std::string& getUrl() const { return m_url; }
  void setRequestData(const char* data, size_t size) { m_body.assign(data, data + size); }
  ByteVector* getRequestData() { return &m_body; }
  const ByteVector& requestData() const { return m_body; }
  void setTag(const std::string& tag) { m_tag = tag; }
  const std::string& getTag() const { return m_tag; }
  // Retains the target (and releases the previous one).
  void setResponseCallback(engine::Ref* target, Callback selector);
  engine::Ref* getTarget() const { return m_target; }
  Callback getSelector() const { return m_selector; }
  void setUserData(void* data) { m_userData = data; }
  void* getUserData() const { return m_userData; }
  void setHeaders(const std::vector<std::string>& lines) { m_headerLines = lines; }
  const std::vector<std::string>& getHeaders() const { return m_headerLines; }

  virtual bool getUseProxy() const { return m_useProxy; }
  virtual void setUseProxy(bool use) { m_useProxy = use; }

 private:
  int m_type = kUnknown;
  std::string m_url;
  ByteVector m_body;
  std::string m_tag;
  engine::Ref* m_target = nullptr;
  Callback m_selector = nullptr;
  void* m_userData = nullptr;
  std::vector<std::string> m_headerLines;
  bool m_useProxy = false;
};

template <class T>
HttpRequest::Callback httpCallback(void (T::*fn)(engine::Ref*, void*)) {
  return static_cast<HttpRequest::Callback>(fn);
}

class HttpResponse : public engine::Ref {
 public:
  // Retains the request.
  explicit HttpResponse(HttpRequest* request);
  ~HttpResponse() override;

  HttpRequest* getHttpRequest() const { return m_request; }
  bool isSucceed() const { return m_succeeded; }
  void setSucceed(bool ok) { m_succeeded = ok; }
  ByteVector* getResponseData() { return &m_body; }
  const ByteVector& responseData() const { return m_body; }
  int getResponseCode() const { return m_responseCode; }
  void setResponseCode(int code) { m_responseCode = code; }
  const std::string& getErrorBuffer() const { return m_errorText; }
  void setErrorBuffer(const std::string& text) { m_errorText = text; }

 private:
  HttpRequest* m_request;
  bool m_succeeded = false;
  ByteVector m_body;
  int m_responseCode = -1;
  std::string m_errorText;
};

}  // namespace quvora
