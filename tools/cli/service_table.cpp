// service_table.cpp - what the command knows about each service: its exports and the few ways in
// which the services answer the same operations differently.
#include "service_table.h"

#include <cctype>

namespace cli {

const std::vector<ServiceInfo>& Services() {
  static const std::vector<ServiceInfo> services = {
      {"dailymotion", "Dailymotion", CreateDailyMoUploader, ReleaseDailyMoUploader,
       RedirectForm::kAddress, true, CategoryResult::kStatus, false, false, false,
       "Dailymotion gave no upload address (the sign-in may have expired)", "false", "true",
       nullptr},
      {"facebook", "Facebook", CreateFacebookUploader, ReleaseFacebookUploader,
       RedirectForm::kAddress, false, CategoryResult::kNone, true, false, false,
       "the upload address was refused (the sign-in answer is not usable)", "", "", nullptr},
      {"vimeo", "Vimeo", CreateVimeoUploader, ReleaseVimeoUploader, RedirectForm::kAddress, false,
       CategoryResult::kNone, true, false, false,
       "Vimeo gave no upload ticket (the sign-in failed or the quota is used up)", "false", "true",
       nullptr},
      {"youtube", "YouTube", CreateYouTubeUploader, ReleaseYouTubeUploader,
       RedirectForm::kPageTitle, true, CategoryResult::kFlag, true, true, true,
       "the metadata file could not be written or the access token not refreshed", "", "true",
       "unlisted"},
  };
  return services;
}

const ServiceInfo* FindService(std::string_view name) {
  for (const ServiceInfo& service : Services()) {
    if (name == service.name) return &service;
  }
  return nullptr;
}

std::string ServiceNames() {
  std::string names;
  for (const ServiceInfo& service : Services()) {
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
