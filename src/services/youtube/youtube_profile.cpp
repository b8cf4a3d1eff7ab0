// youtube_profile.cpp - the user's profile entry: user name, display name and longest upload.
#include "services/youtube/youtube_profile.h"

#include "base/status.h"
#include "platform/codepage.h"
#include "services/youtube/data_api.h"
#include "util/xml_document.h"

namespace onlineupload::youtube {
namespace {

void ReadMaxUploadSeconds(XmlDocument& document, Profile& profile) {
  if (document.SelectAttributes(document.SelectNode("entry/yt:maxUploadDuration")) != kStatusOk)
    return;
  double seconds = 0.0;
  if (document.GetAttributeNumber("seconds", &seconds) == kStatusOk)
    profile.maxUploadSeconds = seconds;
}

void ReadDisplayName(XmlDocument& document, Profile& profile) {
  if (document.SelectAttributes(document.SelectNode("entry/yt:username")) != kStatusOk) return;
  uint32_t length = 0;
  if (document.GetAttribute("display", nullptr, &length) != kStatusOk) return;
  std::u16string display(length + 1, u'\0');
  uint32_t capacity = length + 1;
  if (document.GetAttribute("display", display.data(), &capacity) != kStatusOk) return;
  display.resize(capacity);
  profile.displayName = display;
}

}  // namespace

bool ReadProfile(std::u16string_view entry, Profile& profile) {
  profile = Profile{};
  XmlDocument document;
  int32_t status = kStatusFail;
  document.Create(&status);
  if (status != kStatusOk || document.LoadXml(entry) != kStatusOk) {
    document.Close();
    return false;
  }
  ReadMaxUploadSeconds(document, profile);
  ReadDisplayName(document, profile);
  document.ClearAttributes();
  const bool found = document.GetNodeText("entry/yt:username", profile.userName) == 1;
  document.Close();
  return found;
}

bool FetchProfile(std::string_view accessToken, Profile& profile) {
  const ServiceAnswer answer =
      AuthorizedDataApiCall("GET", "/feeds/api/users/default", "2.1", accessToken);
  return ReadProfile(platform::ConvertUtf8ToWide(answer.body), profile);
}

}  // namespace onlineupload::youtube
