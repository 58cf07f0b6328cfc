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

  void setRequestType(int type) { type_ = type; }
  int getRequestType() const { return type_; }
  void setUrl(const std::string& url) { url_ = url; }
  const std::string& getUrl() const { return url_; }
  void setRequestData(const char* data, size_t size) { body_.assign(data, data + size); }
  ByteVector* getRequestData() { return &body_; }
  const ByteVector& requestData() const { return body_; }
  void setTag(const std::string& tag) { tag_ = tag; }
  const std::string& getTag() const { return tag_; }
  // Retains the target (and releases the previous one).
  void setResponseCallback(engine::Ref* target, Callback selector);
  engine::Ref* getTarget() const { return target_; }
  Callback getSelector() const { return selector_; }
  void setUserData(void* data) { userData_ = data; }
  void* getUserData() const { return userData_; }
  void setHeaders(const std::vector<std::string>& lines) { headerLines_ = lines; }
  const std::vector<std::string>& getHeaders() const { return headerLines_; }

  virtual bool getUseProxy() const { return useProxy_; }
  virtual void setUseProxy(bool use) { useProxy_ = use; }

 private:
  int type_ = kUnknown;
  std::string url_;
  ByteVector body_;
  std::string tag_;
  engine::Ref* target_ = nullptr;
  Callback selector_ = nullptr;
  void* userData_ = nullptr;
  std::vector<std::string> headerLines_;
  bool useProxy_ = false;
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

  HttpRequest* getHttpRequest() const { return request_; }
  bool isSucceed() const { return succeeded_; }
  void setSucceed(bool ok) { succeeded_ = ok; }
  ByteVector* getResponseData() { return &body_; }
  const ByteVector& responseData() const { return body_; }
  int getResponseCode() const { return responseCode_; }
  void setResponseCode(int code) { responseCode_ = code; }
  const std::string& getErrorBuffer() const { return errorText_; }
  void setErrorBuffer(const std::string& text) { errorText_ = text; }

 private:
  HttpRequest* request_;
  bool succeeded_ = false;
  ByteVector body_;
  int responseCode_ = -1;
  std::string errorText_;
};

}  // namespace quvora
