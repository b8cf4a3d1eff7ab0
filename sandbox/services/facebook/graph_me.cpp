// graph_me.cpp - GET /me on the Graph API: the signed-in user's id, name and video upload limits.
#include "sandbox/services/facebook/graph_me.h"

#include "sandbox/responses.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

// The compact JSON of one requested field, or nothing for a field the user node lacks.
std::optional<std::string> FieldJson(const std::string& field, const Account& account) {
  if (field == "name") return "\"name\":" + JsonString(account.name);
  if (field == "video_upload_limits") {
    return "\"video_upload_limits\":{\"length\":" + std::to_string(account.uploadLengthLimit) +
           ",\"size\":" + std::to_string(account.uploadSizeLimit) + "}";
  }
  return std::nullopt;
}

}  // namespace

Response Me(const Request& request, ServiceContext& context) {
  if (request.method != "GET") return MethodError("Unsupported " + request.method + " request.");
  Response refusal;
  const auto account = AuthenticatedAccount(request, context, &refusal);
  if (!account) return refusal;
  const auto query = FormFields::Parse(request.query);
  const std::string* fields = query ? query->Find("fields") : nullptr;
  std::string list = fields != nullptr ? *fields : "name";
  std::string json = "{";
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string field = list.substr(0, comma);
    list = comma == std::string::npos ? "" : list.substr(comma + 1);
    if (field == "id" || field.empty()) continue;  // the id always comes last
    const auto value = FieldJson(field, *account);
    if (!value)
      return OAuthError("(#100) Tried accessing nonexisting field (" + field +
                        ") on node type (User)");
    json += *value + ",";
  }
  return JsonResponse(200, json + "\"id\":" + JsonString(account->id) + "}");
}

}  // namespace onlineupload::sandbox::facebook
