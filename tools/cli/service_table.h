// service_table.h - what the command knows about each service: its exports and the few ways in
// which the services answer the same operations differently.
#pragma once

#include <onlineupload/onlineupload.h>

#include <string>
#include <string_view>
#include <vector>

#include "api_choice.h"

namespace cli {

// What the sign-in wants from the browser: every address it reaches, or every page title.
enum class RedirectForm { kAddress, kPageTitle };

// How LoadCategories reports: a status (0 success), a flag (1 success), or no categories at all.
enum class CategoryResult { kStatus, kFlag, kNone };

struct ServiceInfo {
  const char* name;   // on the command line: "dailymotion"
  const char* title;  // for people: "Dailymotion"
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
  RedirectForm redirectForm;
  // What a bare code pasted at the sign-in prompt stands for, put in front of it ("Success
  // code=" for YouTube's result page title); null: only whole answers are taken.
  const char* bareAnswerPrefix;
  bool keepsRefreshToken;  // the sign-in can be stored and restored without a browser
  // The same for the uploader on today's API (ONLINEUPLOAD_API_<SERVICE>, ONLINEUPLOAD_API).
  bool currentKeepsRefreshToken = false;
  CategoryResult categories;
  bool limitsNeedSignIn;  // the limits are asked of the account
  bool hasProfile;        // user name, display name, token lifetime
  bool hasPlaylists;
  bool categoryRequired;      // an upload without a category is refused
  const char* uploadRefusal;  // why Upload may answer 0 before anything is sent
  // The privacy value Upload wants for public, private and unlisted; null: not offered.
  const char* privacyPublic;
  const char* privacyPrivate;
  const char* privacyUnlisted;
  // Addresses the command loads itself to tell why a call the library reports only as failed
  // failed (null: none): where stored sign-ins are renewed, the category list, a playlist's feed
  // (its id follows).
  const char* tokenAddress = nullptr;
  const char* categoryAddress = nullptr;
  const char* playlistAddress = nullptr;
  Api api = Api::kClassic;  // the generation of the uploader the create export is to make
};

// Every service as its classic uploader answers, and as its uploader on today's API does.
const std::vector<ServiceInfo>& ClassicServices();
const std::vector<ServiceInfo>& CurrentServices();
// Every service in the generation the settings choose for it (see ChosenApi).
std::vector<const ServiceInfo*> Services();
// Whether the sign-in of the row's generation can be kept.
bool KeepsRefreshToken(const ServiceInfo& service);
const ServiceInfo* FindService(std::string_view name);  // null for an unknown name
std::string ServiceNames();
// Where the token store keeps the service's sign-in: each generation has its own.
std::string StoreKey(const ServiceInfo& service);
// The value to hand to Upload for a privacy word ("public", "private", "unlisted"); null when the
// service does not offer it or the word is unknown.
const char* PrivacyValue(const ServiceInfo& service,
                         std::string_view word);  // "dailymotion, facebook, vimeo, youtube"

// Names of the run-time variables that replace the built-in client credentials.
std::string ClientIdVariable(const ServiceInfo& service);      // OU_FACEBOOK_CLIENT_ID
std::string ClientSecretVariable(const ServiceInfo& service);  // OU_FACEBOOK_CLIENT_SECRET

}  // namespace cli
