// http_session.cpp - the HTTP session and connection: settings copied into every request.
#include "platform/errors.h"
#include "platform/http.h"
#include "platform/shared/http_request_origin_internal.h"
#include "platform/shared/http_text_checks_internal.h"

namespace onlineupload::platform {

// Settings flow one way: the setters change the session, Connect copies its current values into a
// connection, and OpenRequest copies those into an origin for the backend. A setter therefore
// affects only connections made after it. The cancellation is copied as a shared pointer, so one
// object serves the session, its connections and their requests. Text is checked at the step that
// receives it, and a refusal sets the last error and returns null.
HttpSession::HttpSession(std::string userAgent) : agent(std::move(userAgent)) {}

void HttpSession::SetStatusCallback(HttpStatusCallback statusCallback) {
  callback = std::move(statusCallback);
}

void HttpSession::SetConnectTimeout(uint32_t milliseconds) { connectTimeoutMs = milliseconds; }

void HttpSession::SetCancellation(std::shared_ptr<HttpCancellation> sessionCancellation) {
  cancellation = std::move(sessionCancellation);
}

std::unique_ptr<HttpConnection> HttpSession::Connect(std::string_view host, uint16_t port,
                                                     bool secure) {
  // Nothing is resolved or contacted here, so success says only that the host text is acceptable.
  if (!IsValidHostName(host)) {
    SetLastError(kErrorInvalidUrl);
    return nullptr;
  }
  return std::make_unique<HttpConnection>(std::string(host), port, secure, agent, connectTimeoutMs,
                                          callback, cancellation);
}

HttpConnection::HttpConnection(std::string connectionHost, uint16_t connectionPort,
                               bool connectionSecure, std::string userAgent,
                               uint32_t connectionTimeoutMs, HttpStatusCallback statusCallback,
                               std::shared_ptr<HttpCancellation> connectionCancellation)
    : host(std::move(connectionHost)),
      port(connectionPort),
      secure(connectionSecure),
      agent(std::move(userAgent)),
      connectTimeoutMs(connectionTimeoutMs),
      callback(std::move(statusCallback)),
      cancellation(std::move(connectionCancellation)) {}

std::unique_ptr<HttpRequest> HttpConnection::OpenRequest(std::string_view verb,
                                                         std::string_view target) {
  // The origin promises a checked verb and target, so this must come before it is filled. An empty
  // target passes; an empty verb does not.
  if (!IsValidVerb(verb) || !IsValidTarget(target)) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  HttpRequestOrigin origin;
  // Members are copied, not moved, so the connection can open further requests.
  origin.host = host;
  origin.port = port;
  origin.secure = secure;
  origin.agent = agent;
  origin.connectTimeoutMs = connectTimeoutMs;
  origin.callback = callback;
  origin.cancellation = cancellation;
  origin.verb = std::string(verb);
  origin.target = std::string(target);
  return OpenBackendRequest(std::move(origin));
}

}  // namespace onlineupload::platform
