// session_endpoints.cpp - the sandbox's upload session dialects served on a test host: one path
// per dialect, the sessions in one store, completions counted.
#include "support/session_endpoints.h"

#include "sandbox/sessions/google_session_endpoint.h"
#include "sandbox/sessions/graph_session_endpoint.h"
#include "sandbox/sessions/tus_session_endpoint.h"

namespace onlineupload::testing {

std::string SessionEndpoints::PathOf(SessionDialect dialect) {
  switch (dialect) {
    case SessionDialect::kTus:
      return "/tus/";
    case SessionDialect::kGraph:
      return "/v19.0/upload:";
    case SessionDialect::kGoogle:
      break;
  }
  return "/google/";
}

std::string SessionEndpoints::NewSession(SessionDialect dialect, uint64_t length) {
  return std::string("https://") + kHost + PathOf(dialect) + store.Create(length);
}

std::string SessionEndpoints::IdOf(const std::string& url) {
  return url.substr(url.find_last_of("/:") + 1);
}

sandbox::Response SessionEndpoints::Handle(const sandbox::Request& request) {
  const sandbox::SessionCompletion complete = [this](const sandbox::UploadSessionState& session) {
    ++completions;
    sandbox::Response response;
    response.status = 200;
    response.headers.push_back({"Content-Type", "application/json; charset=UTF-8"});
    response.body = "{\"id\":\"" + session.id + "\",\"h\":\"2:" + session.id + "\"}";
    return response;
  };
  for (SessionDialect dialect :
       {SessionDialect::kGoogle, SessionDialect::kTus, SessionDialect::kGraph}) {
    const std::string prefix = PathOf(dialect);
    if (!request.path.starts_with(prefix)) continue;
    const std::string id = request.path.substr(prefix.size());
    switch (dialect) {
      case SessionDialect::kGoogle:
        return AnswerGoogleSession(store, id, request, complete);
      case SessionDialect::kTus:
        return AnswerTusSession(store, id, request, complete);
      case SessionDialect::kGraph:
        return AnswerGraphSession(store, id, request, complete);
    }
  }
  return sandbox::SessionStatus(404, "no such path");
}

}  // namespace onlineupload::testing
