// current_uploads.cpp - today's Graph upload sessions: POST /vN.N/APP_ID/uploads opens one for the
// user's file, /vN.N/upload:ID takes its bytes and tells its offset, and the handle it ends with
// is what a Page video is published from.
#include "sandbox/services/facebook/current_uploads.h"

#include "sandbox/responses.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/facebook/facebook_settings.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/sessions/graph_session_endpoint.h"
#include "sandbox/sessions/session_endpoint.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

// The id the service hands out carries base64 padding and a signature query of its own.
constexpr const char* kIdPadding = "=";

// The user token of a session call: it must travel in "Authorization: OAuth ...".
std::optional<Account> SessionUser(const Request& request, ServiceContext& context,
                                   Response* refusal) {
  const std::string* authorization = request.Find("Authorization");
  if (authorization == nullptr || ToLowerAscii(authorization->substr(0, 6)) != "oauth ") {
    *refusal = GraphError(
        "The upload session needs the user's token in an Authorization: OAuth "
        "header.",
        "OAuthException", 190, 401);
    return std::nullopt;
  }
  return AuthenticatedAccount(request, context, refusal);
}

}  // namespace

UploadSessionStore& CurrentUploads::Sessions(ServiceContext& context) {
  if (!sessions)
    sessions =
        std::make_unique<UploadSessionStore>(context.store.Directory() + "/sessions/facebook");
  return *sessions;
}

Response CurrentUploads::Start(const Request& request, ServiceContext& context,
                               const std::string& appId) {
  if (request.method != "POST") return MethodError("Unsupported " + request.method + " request.");
  if (appId != DemoApplication().id)
    return GraphError("(#803) Some of the aliases you requested do not exist: " + appId,
                      "OAuthException", 803, 404);
  Response refusal;
  const auto fields = FormFields::Parse(
      request.query + (request.query.empty() || request.body.empty() ? "" : "&") + request.body);
  const std::string* bodyToken = fields ? fields->Find("access_token") : nullptr;
  const auto account = AuthenticatedAccount(request, context, &refusal, bodyToken);
  if (!account) return refusal;
  const std::string* name = fields ? fields->Find("file_name") : nullptr;
  const std::string* length = fields ? fields->Find("file_length") : nullptr;
  const std::string* type = fields ? fields->Find("file_type") : nullptr;
  const uint64_t bytes = length ? DecimalNumber(*length).value_or(0) : 0;
  if (name == nullptr || name->empty() || bytes == 0 || type == nullptr)
    return OAuthError(
        "(#100) file_name, file_length (a positive number) and file_type are "
        "required.");
  if (bytes > account->uploadSizeLimit)
    return GraphError("(#351) The video file is larger than the account's limit of " +
                          std::to_string(account->uploadSizeLimit) + " bytes.",
                      "OAuthException", 351);
  std::lock_guard<std::mutex> lock(mutex);
  const std::string id = Sessions(context).Create(bytes) + kIdPadding;
  Session session;
  Grant signature;
  signature.service = kServiceName;
  signature.kind = "upload_signature";
  signature.accountId = account->id;
  session.signature = context.store.Issue(signature, std::chrono::seconds(0), 32).value;
  session.file = {account->id, *name, *type, ""};
  opened[id] = session;
  return JsonResponse(200,
                      "{\"id\":" + JsonString("upload:" + id + "?sig=" + session.signature) + "}");
}

Response CurrentUploads::Transfer(const Request& request, ServiceContext& context,
                                  const std::string& id) {
  Response refusal;
  const auto account = SessionUser(request, context, &refusal);
  if (!account) return refusal;
  const auto query = FormFields::Parse(request.query);
  const std::string* signature = query ? query->Find("sig") : nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = opened.find(id);
  if (found == opened.end() || signature == nullptr || *signature != found->second.signature ||
      found->second.file.accountId != account->id)
    return GraphError("(#100) Invalid upload session " + id, "OAuthException", 100);
  Session& session = found->second;
  const std::string storeId = id.substr(0, id.size() - std::string(kIdPadding).size());
  return AnswerGraphSession(
      Sessions(context), storeId, request, [&](const UploadSessionState& state) {
        if (session.handle.empty()) {
          session.handle = "2:" + storeId;
          UploadedFile file = session.file;
          file.path = state.filePath;
          handles[session.handle] = file;
        }
        return JsonResponse(200, "{\"h\":" + JsonString(session.handle) + "}");
      });
}

std::optional<UploadedFile> CurrentUploads::TakeHandle(const std::string& handle,
                                                       const std::string& accountId) {
  std::lock_guard<std::mutex> lock(mutex);
  const auto found = handles.find(handle);
  if (found == handles.end() || found->second.accountId != accountId) return std::nullopt;
  UploadedFile file = found->second;
  handles.erase(found);
  return file;
}

}  // namespace onlineupload::sandbox::facebook
