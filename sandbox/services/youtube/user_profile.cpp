// user_profile.cpp - a user's profile entry on the data API (/feeds/api/users/default or /NAME):
// yt:username with its display attribute and yt:maxUploadDuration.
#include "sandbox/services/youtube/user_profile.h"

#include "sandbox/hostile_answers.h"
#include "sandbox/responses.h"
#include "sandbox/services/youtube/gdata_auth.h"
#include "sandbox/services/youtube/gdata_errors.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

// Finds the account a profile address refers to and writes its profile as an Atom entry.
// UserProfile accepts only GET, gets the account from UserNamed and passes it to ProfileEntry.
// Both sides use the youtube.user_name key: ProfileEntry puts the name through Apply, and
// UserNamed asks BaseOf for the name behind a requested one. The playlist and upload handlers call
// UserNamed too, and it fills their refusal when no account matches.
std::string ProfileEntry(const Account& account, HostileValues& hostile) {
  const std::string name = hostile.Apply("youtube.user_name", UserNameOf(account));
  // The display property is optional: without it the title falls back to the user name and
  // yt:username gets no display attribute.
  const auto display = account.properties.find("display");
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><entry xmlns='" +
                    std::string(kAtomNamespace) + "' xmlns:media='" + kMediaNamespace +
                    "' xmlns:gd='http://schemas.google.com/g/2005' xmlns:yt='" + kYouTubeNamespace +
                    "'><id>tag:youtube.com,2008:user:" + EscapeHtml(account.id) +
                    "</id><category scheme='http://schemas.google.com/g/2005#kind' "
                    "term='http://gdata.youtube.com/schemas/2007#userProfile'/><title>" +
                    EscapeHtml(display != account.properties.end() ? display->second : name) +
                    "</title><author><name>" + EscapeHtml(name) +
                    "</name><uri>http://gdata.youtube.com/feeds/api/users/" + EscapeHtml(name) +
                    "</uri></author>";
  // A limit of zero or less is not announced: the element is left out, not written as seconds='0'.
  if (account.uploadLengthLimit > 0) {
    xml += "<yt:maxUploadDuration seconds='" + std::to_string(account.uploadLengthLimit) + "'/>";
  }
  xml += "<yt:username";
  if (display != account.properties.end()) xml += " display='" + EscapeHtml(display->second) + "'";
  return xml + ">" + AnswerXmlText(hostile, name) + "</yt:username></entry>";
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
  Response refusal;
  const auto account = UserNamed(request, context, user, &refusal);
  if (!account) return refusal;
  return TextResponse(200, ProfileEntry(*account, context.store.Hostile()),
                      "application/atom+xml; charset=UTF-8");
}

}  // namespace onlineupload::sandbox::youtube
