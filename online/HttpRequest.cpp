/*
 * Keeps the references between a response, its request and the callback target balanced.
 */
#include "online/HttpRequest.h"

namespace quvora {

HttpRequest::~HttpRequest() {
  if (m_target) m_target->release();
}

void HttpRequest::setResponseCallback(engine::Ref* target, Callback selector) {
  // Retained first, so setting the same target again cannot free it.
  if (target) target->retain();
  if (m_target) m_target->release();
  m_target = target;
  m_selector = selector;
}

HttpResponse::HttpResponse(HttpRequest* request) : m_request(request) {
  if (m_request) m_request->retain();
}

HttpResponse::~HttpResponse() {
  if (m_request) m_request->release();
}

}  // namespace quvora
