// current_pages.cpp - the Pages a user manages (GET /vN.N/me/accounts) with their own tokens, and
// the check of a Page token on the Page's calls.
#include "sandbox/services/facebook/current_pages.h"

#include "sandbox/generation.h"
#include "sandbox/responses.h"
#include "sandbox/services/facebook/graph_errors.h"
#include "sandbox/services/facebook/graph_token.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::facebook {
namespace {

constexpr const char* kListPermission = "pages_show_list";
constexpr const char* kAllFields = "id,name,access_token,tasks";

Grant IssuePageToken(const Page& page, const Grant& user, ServiceContext& context) {
  Grant token;
  token.service = kServiceName;
  token.kind = kPageTokenKind;
  token.accountId = user.accountId;
  token.clientId = user.clientId;
  token.scope = user.scope;
  token.extra[kGenerationKey] = kCurrentGeneration;
  token.extra["page"] = page.id;
  return context.store.Issue(token, kAccessTokenLifetime, kAccessTokenLength);
}

std::optional<std::string> PageField(const std::string& field, const Page& page, const Grant& user,
                                     ServiceContext& context) {
  if (field == "id") return "\"id\":" + JsonString(page.id);
  if (field == "name") return "\"name\":" + JsonString(page.name);
  if (field == "access_token")
    return "\"access_token\":" + JsonString(IssuePageToken(page, user, context).value);
  if (field == "tasks") return std::string("\"tasks\":[\"MANAGE\",\"CREATE_CONTENT\"]");
  return std::nullopt;
}

}  // namespace

Response MyPages(const Request& request, ServiceContext& context) {
  if (request.method != "GET") return MethodError("Unsupported " + request.method + " request.");
  Response refusal;
  Grant user;
  const auto account = AuthenticatedAccount(request, context, &refusal, nullptr, &user);
  if (!account) return refusal;
  if (!ScopeIncludes(user.scope, kListPermission)) return PermissionError(kListPermission);
  const auto query = FormFields::Parse(request.query);
  const std::string* asked = query ? query->Find("fields") : nullptr;
  const std::string fields = asked != nullptr && !asked->empty() ? *asked : kAllFields;
  std::string data;
  for (const Page& page : DemoPages()) {
    if (page.ownerId != account->id) continue;
    std::string entry;
    for (size_t start = 0; start <= fields.size();) {
      size_t end = fields.find(',', start);
      if (end == std::string::npos) end = fields.size();
      const std::string field = fields.substr(start, end - start);
      start = end + 1;
      if (field.empty()) continue;
      const auto value = PageField(field, page, user, context);
      if (!value)
        return OAuthError("(#100) Tried accessing nonexisting field (" + field +
                          ") on node type (Page)");
      entry += (entry.empty() ? "" : ",") + *value;
    }
    data += (data.empty() ? "{" : ",{") + entry + "}";
  }
  return JsonResponse(200, "{\"data\":[" + data + "],\"paging\":{\"cursors\":{\"before\":" +
                               "\"QVFIUjBl\",\"after\":\"QVFIUjBm\"}}}");
}

std::optional<Page> AuthenticatedPage(const Request& request, ServiceContext& context,
                                      const std::string& pageId, const std::string* bodyToken,
                                      Response* refusal) {
  const std::optional<std::string> token = CarriedToken(request, bodyToken);
  const std::optional<Page> page = FindPage(pageId);
  if (!page) {
    *refusal = GraphError("(#803) Some of the aliases you requested do not exist: " + pageId,
                          "OAuthException", 803, 404);
    return std::nullopt;
  }
  Grant grant;
  if (token && context.store.Check(kServiceName, "access_token", *token) == GrantState::kValid) {
    *refusal = GraphError("(#200) Publishing to a Page needs the Page's access token.",
                          "OAuthException", 200, 403);
    return std::nullopt;
  }
  const GrantState state = token ? context.store.Check(kServiceName, kPageTokenKind, *token, &grant)
                                 : GrantState::kUnknown;
  if (state != GrantState::kValid) {
    *refusal = InvalidTokenError(state == GrantState::kExpired ? "Session has expired."
                                                               : "Invalid OAuth access token.");
    return std::nullopt;
  }
  if (grant.extra["page"] != pageId) {
    *refusal = GraphError("(#200) The token belongs to another Page.", "OAuthException", 200, 403);
    return std::nullopt;
  }
  return page;
}

}  // namespace onlineupload::sandbox::facebook
