// current_uploader.cpp - the Facebook uploader on today's Graph API: sign-in in the host's browser
// control, a Page the user manages, resumable upload sessions and Page video publishing.
#include "services/facebook/current_uploader.h"

#include <algorithm>

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "platform/codepage.h"
#include "platform/sign_in_proof.h"
#include "services/facebook/current_graph_call.h"
#include "services/facebook/current_redirect.h"
#include "services/facebook/current_settings.h"
#include "services/facebook/facebook_settings.h"

namespace onlineupload {
namespace {

using namespace facebook;

constexpr size_t kAuthorizeUrlCapacity = 320;

std::string Utf8(const OU_WCHAR* text) { return platform::ConvertWideToUtf8(FromAbi(text)); }
std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }

// A refusal on the login-success address: either of the forms the dialog uses.
bool IsRefusal(const std::map<std::string, std::string>& parameters) {
  const auto error = parameters.find("error");
  const auto reason = parameters.find("error_reason");
  return (error != parameters.end() && error->second == "access_denied") ||
         (reason != parameters.end() && reason->second == "user_denied");
}

std::string Parameter(const std::map<std::string, std::string>& parameters,
                      const std::string& name) {
  const auto found = parameters.find(name);
  return found != parameters.end() ? found->second : "";
}

}  // namespace

CurrentFacebookUploader::CurrentFacebookUploader(UploadProgress* sink) : UploaderBase(sink) {
  clientId = platform::ConvertWideToUtf8(kApplicationId);
  clientSecret = kApplicationSecret;
}

CurrentFacebookUploader::~CurrentFacebookUploader() { EndUpload(); }

void CurrentFacebookUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] { clientId = Utf8(id); });
}

void CurrentFacebookUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] { clientSecret = Utf8(secret); });
}

OU_FLAG CurrentFacebookUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::optional<std::string> version = GraphVersion();
    const std::optional<std::string> fresh = platform::NewSignInState();
    if (buffer == nullptr || !version || !fresh) return kFlagFalse;
    const std::string address =
        "https://www.facebook.com/" + *version + "/dialog/oauth?client_id=" + FormValue(clientId) +
        "&redirect_uri=" + FormValue(platform::ConvertWideToUtf8(kRedirectAddress)) +
        "&state=" + *fresh + "&response_type=code&scope=" + FormValue(kCurrentScope);
    // A cut address would sign in to nothing; none is handed out then.
    if (address.size() >= kAuthorizeUrlCapacity) return kFlagFalse;
    state = *fresh;
    CopyBounded(Wide(address), buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

OU_FLAG CurrentFacebookUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr) return kFlagFalse;
    const auto parameters = LoginSuccessParameters(Utf8(url));
    // Another page of the dialog, or an answer to a sign-in this uploader did not start.
    if (!parameters || !platform::SignInStateMatches(state, Parameter(*parameters, "state")))
      return kFlagFalse;
    state.clear();
    *signedIn = 0;
    const std::optional<std::string> version = GraphVersion();
    const std::string code = Parameter(*parameters, "code");
    if (IsRefusal(*parameters) || code.empty() || !version) return kFlagTrue;
    *signedIn = SignIn(*version, code) ? 1 : 0;
    return kFlagTrue;
  });
}

bool CurrentFacebookUploader::SignIn(const std::string& version, const std::string& code) {
  HoldUserToken("");
  page.reset();
  const std::string credentials =
      "client_id=" + FormValue(clientId) + "&client_secret=" + FormValue(clientSecret);
  const GraphAnswer exchanged = CallGraph(
      "GET", "/" + version + "/oauth/access_token?" + credentials +
                 "&redirect_uri=" + FormValue(platform::ConvertWideToUtf8(kRedirectAddress)) +
                 "&code=" + FormValue(code));
  const auto shortLived = exchanged.Ok() ? exchanged.json->StringAt("access_token") : std::nullopt;
  if (!shortLived || shortLived->empty()) return false;
  HoldUserToken(*shortLived);
  const GraphAnswer extended =
      CallGraph("GET", "/" + version + "/oauth/access_token?grant_type=fb_exchange_token&" +
                           credentials + "&fb_exchange_token=" + FormValue(userToken));
  const auto longLived = extended.Ok() ? extended.json->StringAt("access_token") : std::nullopt;
  if (longLived && !longLived->empty()) {
    HoldUserToken(*longLived);
    if (const auto seconds = extended.json->IntegerAt("expires_in"); seconds && *seconds >= 0)
      expiry = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
  }
  FindPage(version);
  return true;
}

bool CurrentFacebookUploader::FindPage(const std::string& version) {
  const GraphAnswer pages = CallGraph(
      "GET", "/" + version +
                 "/me/accounts?fields=id,name,access_token&access_token=" + FormValue(userToken));
  if (pages.Ok()) page = ChoosePage(*pages.json, ChosenPageSetting());
  return pages.Ok();
}

// The Graph has no refresh token: the long-lived user token (about sixty days) stands for the
// sign-in, and is kept only while the Graph still takes it.
OU_FLAG CurrentFacebookUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    HoldUserToken("");
    page.reset();
    const std::optional<std::string> version = GraphVersion();
    const std::string kept = token != nullptr ? Utf8(token) : "";
    if (kept.empty() || !version) return kFlagFalse;
    HoldUserToken(kept);
    if (FindPage(*version)) return kFlagTrue;
    HoldUserToken("");
    return kFlagFalse;
  });
}

const OU_WCHAR* CurrentFacebookUploader::GetRefreshToken() { return ToAbi(userTokenWide); }

void CurrentFacebookUploader::HoldUserToken(const std::string& token) {
  userToken = token;
  userTokenWide = Wide(token);
  expiry.reset();
}

// Known for the long-lived token of this uploader's own sign-in; a kept one does not say.
int32_t CurrentFacebookUploader::GetTokenLifetime(const OU_WCHAR* accessToken) {
  return Guarded<int32_t>(-1, [&] {
    if (accessToken == nullptr) return 0;
    if (!expiry || userToken.empty() || Utf8(accessToken) != userToken) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(
        *expiry - std::chrono::steady_clock::now());
    return static_cast<int32_t>(std::clamp<int64_t>(left.count(), 0, INT32_MAX));
  });
}

OU_FLAG CurrentFacebookUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(userTokenWide, buffer);
    return kFlagTrue;
  });
}

OU_FLAG CurrentFacebookUploader::GetUserName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || userToken.empty()) return kFlagFalse;
    CopyWhole(Wide(page ? page->id : ""), buffer);
    return kFlagTrue;
  });
}

OU_FLAG CurrentFacebookUploader::GetDisplayName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || userToken.empty()) return kFlagFalse;
    CopyWhole(Wide(page ? page->name : ""), buffer);
    return kFlagTrue;
  });
}

// The Graph's video_upload_limits where it answers them, else the documented limits.
OU_FLAG CurrentFacebookUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::optional<std::string> version = GraphVersion();
    if (maxBytes == nullptr || maxSeconds == nullptr || userToken.empty() || !version)
      return kFlagFalse;
    const GraphAnswer answer =
        CallGraph("GET", "/" + *version +
                             "/me?fields=video_upload_limits&access_token=" + FormValue(userToken));
    if (!answer.sent || !answer.json || answer.json->IntegerAt("error.code") == 190)
      return kFlagFalse;
    const auto size = answer.Ok() ? answer.json->RealAt("video_upload_limits.size") : std::nullopt;
    const auto length =
        answer.Ok() ? answer.json->RealAt("video_upload_limits.length") : std::nullopt;
    *maxBytes = size && length ? *size : kDocumentedMaxBytes;
    *maxSeconds = size && length ? *length : kDocumentedMaxSeconds;
    return kFlagTrue;
  });
}

OU_FLAG CurrentFacebookUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                        const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                        const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::optional<std::string> version = GraphVersion();
    if (UploadRunning() || filePath == nullptr || userToken.empty() || !version) return kFlagFalse;
    {
      std::lock_guard<std::mutex> lock(videoMutex);
      video = {};
    }
    running = {*version,          clientId,    userToken,        page,
               FromAbi(filePath), Utf8(title), Utf8(description)};
    UploadJob job = [this](PostContext& context, int32_t* result) {
      PublishedVideo published;
      const int32_t status = RunPageUpload(context, result, running, &published);
      std::lock_guard<std::mutex> lock(videoMutex);
      video = published;
      return status;
    };
    return StartUploadThread(sink, std::move(job)) ? kFlagTrue : kFlagFalse;
  });
}

void CurrentFacebookUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr || !uploadThread || outcome[0] != kStatusOk) return;
    std::lock_guard<std::mutex> lock(videoMutex);
    if (!video.address.empty()) CopyWhole(Wide(video.address), buffer);
  });
}

OU_STATUS CurrentFacebookUploader::LoadCategories() { return kStatusFail; }
int32_t CurrentFacebookUploader::GetCategoryCount() { return 0; }
OU_STATUS CurrentFacebookUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusFail; }
OU_STATUS CurrentFacebookUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusFail; }
const OU_WCHAR* CurrentFacebookUploader::GetGrantedScope() { return nullptr; }

}  // namespace onlineupload
