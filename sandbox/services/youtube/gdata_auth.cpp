// gdata_auth.cpp - what the YouTube data API checks of a caller: the Bearer token, that a token
// never arrives over plain HTTP, and the developer key.
#include "sandbox/services/youtube/gdata_auth.h"

#include "sandbox/server/text_case.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// These checks decide whether a request may use the data API, and each one hands back a ready
// error response when it may not. Credentials are read from a header first and from the query
// string when that header is absent. AuthenticatedUser goes from token to stored grant, then
// scope, then account, stopping at the first failure. The transport check and the developer key
// check are separate calls that do not depend on it.
std::optional<std::string> QueryValue(const Request& request, const std::string& name) {
  const auto query = FormFields::Parse(request.query);
  const std::string* value = query ? query->Find(name) : nullptr;
  if (value == nullptr) return std::nullopt;
  return *value;
}

// The scope is a space-separated list; the data API's own address (or one below it) grants it.
bool HasYouTubeScope(const std::string& scope) {
  // The end is clamped to the size so that the last item, which no space follows, is read too. For
  // "a b" start runs 0, 2, 4: it yields "a", then "b", and 4 > 3 ends the loop. An empty scope
  // yields one empty item, which matches nothing.
  size_t start = 0;
  while (start <= scope.size()) {
    const size_t end = std::min(scope.find(' ', start), scope.size());
    const std::string item = scope.substr(start, end - start);
    for (const std::string wanted : {"https://gdata.youtube.com", "http://gdata.youtube.com"}) {
      // The slash keeps out a longer host name that merely begins with the wanted address.
      if (item == wanted || item.starts_with(wanted + "/")) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

// An Authorization header decides alone: with another scheme the result is an empty string, not
// nullopt, and the query parameter is not consulted. Callers must therefore test for both.
std::optional<std::string> BearerToken(const Request& request) {
  if (const std::string* authorization = request.Find("Authorization")) {
    if (ToLowerAscii(authorization->substr(0, 7)) == "bearer ") return authorization->substr(7);
    return "";  // another scheme: no token this API accepts
  }
  return QueryValue(request, "access_token");
}

// Any Authorization header counts as carrying a token here, whatever its scheme. Nullopt means the
// request may go on.
std::optional<Response> RefuseTokenInTheClear(const Request& request) {
  if (request.secure || (!request.Find("Authorization") && !QueryValue(request, "access_token")))
    return std::nullopt;
  return GDataError(403, "GData", "HttpsRequiredException",
                    "Requests that carry an access token must use HTTPS.");
}

std::optional<Account> AuthenticatedUser(const Request& request, ServiceContext& context,
                                         Response* refusal) {
  const auto token = BearerToken(request);
  if (!token || token->empty()) {
    *refusal = InvalidTokenError("Authentication required: no Bearer token.");
    return std::nullopt;
  }
  Grant grant;
  const GrantState state = context.store.Check(kServiceName, "access_token", *token, &grant);
  // Expired tokens get their own message; every other failed state reads as invalid. Both are 401.
  if (state != GrantState::kValid) {
    *refusal = InvalidTokenError(state == GrantState::kExpired ? "Token expired" : "Token invalid");
    return std::nullopt;
  }
  if (!HasYouTubeScope(grant.scope)) {
    *refusal = InvalidTokenError("The token was not granted the YouTube scope.");
    return std::nullopt;
  }
  auto account = context.store.FindAccount(kServiceName, grant.accountId);
  if (!account) *refusal = InvalidTokenError("The user of this token no longer exists.");
  return account;
}

bool DeveloperKeyAccepted(const Request& request, Response* refusal) {
  std::optional<std::string> key;
  if (const std::string* header = request.Find("X-GData-Key")) {
    // A header without the "key=" prefix leaves key unset, and the query parameter is not tried as
    // a fallback, so the answer is MissingDeveloperKey.
    if (header->starts_with("key=")) key = header->substr(4);
  } else {
    key = QueryValue(request, "key");
  }
  if (!key || key->empty()) {
    *refusal = GDataError(403, "yt:service", "MissingDeveloperKey",
                          "A developer key is required: X-GData-Key: key=…");
    return false;
  }
  if (*key != DemoApplication().developerKey) {
    *refusal = GDataError(403, "yt:service", "InvalidDeveloperKey", "Invalid developer key");
    return false;
  }
  return true;
}

}  // namespace onlineupload::sandbox::youtube
