// profile_entry.cpp - a user's profile entry as the data API writes it: an Atom entry, or with
// alt=json the same entry in GData's JSON form.
#include "sandbox/services/youtube/profile_entry.h"

#include <optional>

#include "sandbox/hostile_answers.h"
#include "sandbox/services/youtube/youtube_settings.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr char kGDataNamespace[] = "http://schemas.google.com/g/2005";
constexpr char kKindScheme[] = "http://schemas.google.com/g/2005#kind";
constexpr char kProfileKind[] = "http://gdata.youtube.com/schemas/2007#userProfile";

// What both forms of the entry say.
struct Profile {
  std::string id;
  std::string name;  // the user name, hostile in the hostile mode
  std::optional<std::string> display;
  uint32_t maxUploadSeconds = 0;  // 0: no yt:maxUploadDuration
};

Profile ProfileOf(const Account& account, HostileValues& hostile) {
  Profile profile{account.id, hostile.Apply("youtube.user_name", UserNameOf(account)), std::nullopt,
                  account.uploadLengthLimit};
  if (const auto display = account.properties.find("display"); display != account.properties.end())
    profile.display = display->second;
  return profile;
}

std::string AuthorUri(const Profile& profile) {
  return "http://gdata.youtube.com/feeds/api/users/" + profile.name;
}

std::string Text(const std::string& value) { return "{\"$t\":" + JsonString(value) + "}"; }

}  // namespace

std::string ProfileAtom(const Account& account, HostileValues& hostile) {
  const Profile profile = ProfileOf(account, hostile);
  std::string xml = "<?xml version='1.0' encoding='UTF-8'?><entry xmlns='" +
                    std::string(kAtomNamespace) + "' xmlns:media='" + kMediaNamespace +
                    "' xmlns:gd='" + kGDataNamespace + "' xmlns:yt='" + kYouTubeNamespace +
                    "'><id>tag:youtube.com,2008:user:" + EscapeHtml(profile.id) +
                    "</id><category scheme='" + kKindScheme + "' term='" + kProfileKind +
                    "'/><title>" + EscapeHtml(profile.display.value_or(profile.name)) +
                    "</title><author><name>" + EscapeHtml(profile.name) + "</name><uri>" +
                    EscapeHtml(AuthorUri(profile)) + "</uri></author>";
  if (profile.maxUploadSeconds > 0) {
    xml += "<yt:maxUploadDuration seconds='" + std::to_string(profile.maxUploadSeconds) + "'/>";
  }
  xml += "<yt:username";
  if (profile.display) xml += " display='" + EscapeHtml(*profile.display) + "'";
  return xml + ">" + AnswerXmlText(hostile, profile.name) + "</yt:username></entry>";
}

std::string ProfileJson(const Account& account, HostileValues& hostile) {
  const Profile profile = ProfileOf(account, hostile);
  std::string entry = "\"xmlns\":" + JsonString(kAtomNamespace) +
                      ",\"xmlns$media\":" + JsonString(kMediaNamespace) +
                      ",\"xmlns$gd\":" + JsonString(kGDataNamespace) +
                      ",\"xmlns$yt\":" + JsonString(kYouTubeNamespace) +
                      ",\"id\":" + Text("tag:youtube.com,2008:user:" + profile.id) +
                      ",\"category\":[{\"scheme\":" + JsonString(kKindScheme) +
                      ",\"term\":" + JsonString(kProfileKind) + "}]" +
                      ",\"title\":" + Text(profile.display.value_or(profile.name)) +
                      ",\"author\":[{\"name\":" + Text(profile.name) +
                      ",\"uri\":" + Text(AuthorUri(profile)) + "}]";
  if (profile.maxUploadSeconds > 0) {
    entry += ",\"yt$maxUploadDuration\":{\"seconds\":" +
             JsonString(std::to_string(profile.maxUploadSeconds)) + "}";
  }
  entry += ",\"yt$username\":{\"$t\":" + AnswerJsonString(hostile, profile.name);
  if (profile.display) entry += ",\"display\":" + JsonString(*profile.display);
  return "{\"version\":\"1.0\",\"encoding\":\"UTF-8\",\"entry\":{" + entry + "}}}";
}

}  // namespace onlineupload::sandbox::youtube
