// service_table.cpp - what the command knows about each service: its exports and the few ways in
// which the services answer the same operations differently.
#include "service_table.h"

#include <cctype>

namespace cli {

const std::vector<ServiceInfo>& ClassicServices() {
  static const std::vector<ServiceInfo> services = {
      {.name = "dailymotion",
       .title = "Dailymotion",
       .create = CreateDailyMoUploader,
       .release = ReleaseDailyMoUploader,
       .redirectForm = RedirectForm::kAddress,
       .bareAnswerPrefix = nullptr,
       .keepsRefreshToken = true,
       .categories = CategoryResult::kStatus,
       .limitsNeedSignIn = false,
       .hasProfile = false,
       .hasPlaylists = false,
       .categoryRequired = false,
       .uploadRefusal = "Dailymotion gave no upload address (the sign-in may have expired)",
       .privacyPublic = "false",
       .privacyPrivate = "true",
       .privacyUnlisted = nullptr,
       .tokenAddress = "https://api.dailymotion.com/oauth/token",
       .categoryAddress = "https://api.dailymotion.com/channels?fields=id,name"},
      {.name = "facebook",
       .title = "Facebook",
       .create = CreateFacebookUploader,
       .release = ReleaseFacebookUploader,
       .redirectForm = RedirectForm::kAddress,
       .bareAnswerPrefix = nullptr,
       .keepsRefreshToken = false,
       .categories = CategoryResult::kNone,
       .limitsNeedSignIn = true,
       .hasProfile = false,
       .hasPlaylists = false,
       .categoryRequired = false,
       .uploadRefusal = "the upload address was refused (the sign-in answer is not usable)",
       .privacyPublic = "",  // Facebook is sent no privacy
       .privacyPrivate = "",
       .privacyUnlisted = nullptr},
      {.name = "vimeo",
       .title = "Vimeo",
       .create = CreateVimeoUploader,
       .release = ReleaseVimeoUploader,
       .redirectForm = RedirectForm::kAddress,
       .bareAnswerPrefix = "oauth_verifier=",  // the verifier the authorization page shows
       .keepsRefreshToken = false,
       .currentKeepsRefreshToken = true,  // its access token, checked with the service
       .categories = CategoryResult::kNone,
       .limitsNeedSignIn = true,
       .hasProfile = false,
       .hasPlaylists = false,
       .categoryRequired = false,
       .uploadRefusal = "Vimeo gave no upload ticket (the sign-in failed or the quota is used up)",
       .privacyPublic = "false",  // anything but "false" makes the video private
       .privacyPrivate = "true",
       .privacyUnlisted = nullptr},
      {.name = "youtube",
       .title = "YouTube",
       .create = CreateYouTubeUploader,
       .release = ReleaseYouTubeUploader,
       .redirectForm = RedirectForm::kPageTitle,
       .bareAnswerPrefix = "Success code=",
       .keepsRefreshToken = true,
       .categories = CategoryResult::kFlag,
       .limitsNeedSignIn = true,
       .hasProfile = true,
       .hasPlaylists = true,
       .categoryRequired = true,
       .uploadRefusal = "the metadata file could not be written or the access token not refreshed",
       .privacyPublic = "",
       .privacyPrivate = "true",
       .privacyUnlisted = "unlisted",
       .tokenAddress = "https://accounts.google.com/o/oauth2/token",
       .categoryAddress = "http://gdata.youtube.com/schemas/2007/categories.cat",
       .playlistAddress = "http://gdata.youtube.com/feeds/api/playlists/"},
  };
  return services;
}

std::vector<const ServiceInfo*> Services() {
  std::vector<const ServiceInfo*> chosen;
  for (const ServiceInfo& service : ClassicServices()) chosen.push_back(FindService(service.name));
  return chosen;
}

// A row of today's generation is that generation's already; a classic one may say what today's
// uploader of its service keeps.
bool KeepsRefreshToken(const ServiceInfo& service) {
  if (service.api == Api::kCurrent && service.currentKeepsRefreshToken) return true;
  return service.keepsRefreshToken;
}

const ServiceInfo* FindService(std::string_view name) {
  for (const ServiceInfo& classic : ClassicServices()) {
    if (name != classic.name) continue;
    if (ChosenApi(classic.name) == Api::kClassic) return &classic;
    for (const ServiceInfo& current : CurrentServices()) {
      if (name == current.name) return &current;
    }
  }
  return nullptr;
}

std::string StoreKey(const ServiceInfo& service) {
  return service.api == Api::kCurrent ? std::string(service.name) + "/current" : service.name;
}

std::string ServiceNames() {
  std::string names;
  for (const ServiceInfo& service : ClassicServices()) {
    if (!names.empty()) names += ", ";
    names += service.name;
  }
  return names;
}

const char* PrivacyValue(const ServiceInfo& service, std::string_view word) {
  if (word == "public") return service.privacyPublic;
  if (word == "private") return service.privacyPrivate;
  if (word == "unlisted") return service.privacyUnlisted;
  return nullptr;
}

namespace {

std::string VariablePrefix(const ServiceInfo& service) {
  std::string prefix = "OU_";
  for (const char* c = service.name; *c != 0; ++c)
    prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  return prefix;
}

}  // namespace

std::string ClientIdVariable(const ServiceInfo& service) {
  return VariablePrefix(service) + "_CLIENT_ID";
}

std::string ClientSecretVariable(const ServiceInfo& service) {
  return VariablePrefix(service) + "_CLIENT_SECRET";
}

}  // namespace cli
