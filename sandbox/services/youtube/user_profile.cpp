// user_profile.cpp - a user's profile entry on the data API (/feeds/api/users/default or /NAME):
// yt:username with its display attribute and yt:maxUploadDuration, in Atom or, with alt=json, in
// JSON.
#include "sandbox/services/youtube/user_profile.h"

#include "sandbox/responses.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/profile_entry.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// The form alt asks for: "atom" (also without alt) or "json"; nullopt for another.
std::optional<bool> WantsJson(const Request& request) {
  const auto query = FormFields::Parse(request.query);
  const std::string* alt = query ? query->Find("alt") : nullptr;
  if (alt == nullptr || *alt == "atom") return false;
  if (*alt == "json") return true;
  return std::nullopt;
}

}  // namespace

std::optional<Account> UserNamed(const Request& request, ServiceContext& context,
                                 const std::string& user, Response* refusal) {
  if (user == "default") return AuthenticatedUser(request, context, refusal);
  // When BaseOf gives nothing for user, the name is searched for as requested.
  const std::string base = context.store.Hostile().BaseOf("youtube.user_name", user).value_or(user);
  for (const Account& account : context.store.Accounts(kServiceName)) {
    // The id is compared with user as requested, not with base. The first account that matches
    // either way is returned.
    if (UserNameOf(account) == base || account.id == user) return account;
  }
  *refusal = NotFoundError("User not found");
  return std::nullopt;
}

Response UserProfile(const Request& request, ServiceContext& context, const std::string& user) {
  if (request.method != "GET") return GDataError(405, "GData", "MethodNotAllowed", request.method);
  const std::optional<bool> json = WantsJson(request);
  if (!json)
    return GDataError(400, "GData", "InvalidRequestUriException",
                      "The profile is written with alt=atom or alt=json.");
  Response refusal;
  const auto account = UserNamed(request, context, user, &refusal);
  if (!account) return refusal;
  if (*json) return JsonResponse(200, ProfileJson(*account, context.store.Hostile()));
  return TextResponse(200, ProfileAtom(*account, context.store.Hostile()),
                      "application/atom+xml; charset=UTF-8");
}

}  // namespace onlineupload::sandbox::youtube
