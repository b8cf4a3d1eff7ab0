// current_access.cpp - what the today's data API checks of a caller: TLS, the Bearer token and
// the scope the call needs.
#include "sandbox/services/youtube/current_access.h"

#include <vector>

#include "sandbox/generation.h"
#include "sandbox/services/youtube/current_errors.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/youtube_settings.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr const char* kScopePrefix = "https://www.googleapis.com/auth/";

std::vector<std::string> AllowingScopes(ApiNeed need) {
  std::vector<std::string> names = {"youtube", "youtube.force-ssl", "youtubepartner"};
  if (need == ApiNeed::kRead) names.push_back("youtube.readonly");
  if (need == ApiNeed::kUpload) names.push_back("youtube.upload");
  return names;
}

bool ScopeAllows(const std::string& scope, ApiNeed need) {
  size_t start = 0;
  while (start <= scope.size()) {
    const size_t end = std::min(scope.find(' ', start), scope.size());
    const std::string item = scope.substr(start, end - start);
    for (const std::string& name : AllowingScopes(need)) {
      if (item == kScopePrefix + name) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<Account> CurrentApiUser(const Request& request, ServiceContext& context, ApiNeed need,
                                      Response* refusal) {
  if (!request.secure) {
    *refusal = ApiError(403, "sslRequired", "SSL is required to perform this operation.");
    return std::nullopt;
  }
  const auto token = BearerToken(request);
  Grant grant;
  const bool valid =
      token && !token->empty() &&
      context.store.Check(kServiceName, "access_token", *token, &grant) == GrantState::kValid &&
      GenerationOf(grant) == kCurrentGeneration;
  if (!valid) {
    *refusal = ApiError(401, "authError",
                        "Request had invalid authentication credentials. Expected OAuth 2 access "
                        "token, login cookie or other valid authentication credential.");
    return std::nullopt;
  }
  if (!ScopeAllows(grant.scope, need)) {
    *refusal =
        ApiError(403, "insufficientPermissions", "Request had insufficient authentication scopes.");
    return std::nullopt;
  }
  auto account = context.store.FindAccount(kServiceName, grant.accountId);
  if (!account)
    *refusal = ApiError(401, "authError", "Request had invalid authentication credentials.");
  return account;
}

}  // namespace onlineupload::sandbox::youtube
