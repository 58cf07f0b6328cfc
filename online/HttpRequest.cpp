#include "online/HttpRequest.h"

namespace quvora {

HttpRequest::~HttpRequest() {
  if (target_) target_->release();
}

void HttpRequest::setResponseCallback(engine::Ref* target, Callback selector) {
  if (target) target->retain();
  if (target_) target_->release();
  target_ = target;
  selector_ = selector;
}

HttpResponse::HttpResponse(HttpRequest* request) : request_(request) {
  if (request_) request_->retain();
}

HttpResponse::~HttpResponse() {
  if (request_) request_->release();
}

}  // namespace quvora
