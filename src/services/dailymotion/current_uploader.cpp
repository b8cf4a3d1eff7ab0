// current_uploader.cpp - the Dailymotion uploader on today's API: manage_videos sign-in with a
// checked state, Bearer calls, the channel list, and an upload whose every call runs on the
// upload thread, ending in one call that creates and publishes the video.
#include "services/dailymotion/current_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "core/privacy_choice.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/sign_in_proof.h"
#include "services/dailymotion/current_channels.h"
#include "services/dailymotion/current_settings.h"
#include "services/dailymotion/dailymotion_settings.h"

namespace onlineupload {
namespace {

using namespace dailymotion::current;
using platform::ConvertUtf8ToWide;
using platform::ConvertWideToUtf8;

constexpr size_t kAuthorizeUrlCapacity = 320;

std::string RedirectSetting() {
  const std::optional<std::string> value = platform::EnvironmentValue(kRedirectSetting);
  return value && !value->empty() ? *value : std::string(kBuiltInRedirect);
}

// true or false (any letter case); nothing for another value, which no upload guesses at.
std::optional<bool> MadeForKidsSetting() {
  const std::optional<std::string> value = platform::EnvironmentValue(kMadeForKidsSetting);
  if (!value || value->empty()) return kBuiltInMadeForKids;
  std::string lower = *value;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

}  // namespace

CurrentDailyMoUploader::CurrentDailyMoUploader(UploadProgress* sink) : UploaderBase(sink) {
  clientId = dailymotion::kApiKey;
  clientSecret = dailymotion::kApiSecret;
  tokens.SetClient(clientId, clientSecret);
}

CurrentDailyMoUploader::~CurrentDailyMoUploader() { EndUpload(); }

void CurrentDailyMoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id == nullptr) return;
    clientId = ConvertWideToUtf8(FromAbi(id));
    tokens.SetClient(clientId, clientSecret);
  });
}

void CurrentDailyMoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret == nullptr) return;
    clientSecret = ConvertWideToUtf8(FromAbi(secret));
    tokens.SetClient(clientId, clientSecret);
  });
}

// A fresh state for each address; an address that would not fit the host's buffer is not given.
OU_FLAG CurrentDailyMoUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    const std::optional<std::string> fresh = platform::NewSignInState();
    if (!fresh) return kFlagFalse;
    const std::string address = AuthorizeAddress(clientId, RedirectSetting(), *fresh);
    if (address.size() > kAuthorizeUrlCapacity) return kFlagFalse;
    state = *fresh;
    redirectUri = RedirectSetting();
    CopyBounded(ConvertUtf8ToWide(address), buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

OU_FLAG CurrentDailyMoUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr || state.empty()) return kFlagFalse;
    const RedirectReading reading =
        ReadRedirect(ConvertWideToUtf8(FromAbi(url)), redirectUri, state);
    if (reading.kind == RedirectReading::Kind::kNotOurs) return kFlagFalse;
    state.clear();  // a redirect is taken once
    *signedIn = 0;
    if (reading.kind == RedirectReading::Kind::kCode && tokens.Exchange(reading.code, redirectUri))
      *signedIn = 1;
    SignedInAnew();
    return kFlagTrue;
  });
}

OU_FLAG CurrentDailyMoUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    tokens.SetRefreshToken(ConvertWideToUtf8(FromAbi(token)));
    const bool renewed = tokens.Refresh();
    SignedInAnew();
    return renewed ? kFlagTrue : kFlagFalse;
  });
}

void CurrentDailyMoUploader::SignedInAnew() {
  grantedScope = ConvertUtf8ToWide(tokens.Held().scope);
  profileRead = false;
  userName.clear();
  displayName.clear();
}

const OU_WCHAR* CurrentDailyMoUploader::GetRefreshToken() {
  return Guarded<const OU_WCHAR*>(nullptr, [&] {
    refreshTokenText = ConvertUtf8ToWide(tokens.Held().refreshToken);
    return ToAbi(refreshTokenText);
  });
}

const OU_WCHAR* CurrentDailyMoUploader::GetGrantedScope() { return ToAbi(grantedScope); }

OU_FLAG CurrentDailyMoUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(ConvertUtf8ToWide(tokens.Held().accessToken), buffer);
    return kFlagTrue;
  });
}

bool CurrentDailyMoUploader::ReadProfile() {
  if (profileRead) return true;
  const ServiceAnswer answer = tokens.Call("GET", "/me?fields=id,screenname", nullptr);
  const std::optional<platform::JsonValue> me = SuccessObject(answer);
  const std::optional<std::string> id = me ? me->StringAt("id") : std::nullopt;
  if (!id || id->empty()) return false;
  userName = ConvertUtf8ToWide(*id);
  displayName = ConvertUtf8ToWide(me->StringAt("screenname").value_or(""));
  profileRead = true;
  return true;
}

OU_FLAG CurrentDailyMoUploader::GetUserName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || !ReadProfile()) return kFlagFalse;
    CopyWhole(userName, buffer);
    return kFlagTrue;
  });
}

OU_FLAG CurrentDailyMoUploader::GetDisplayName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || !ReadProfile()) return kFlagFalse;
    CopyWhole(displayName, buffer);
    return kFlagTrue;
  });
}

int32_t CurrentDailyMoUploader::GetTokenLifetime(const OU_WCHAR* accessToken) {
  return Guarded<int32_t>(-1, [&] {
    if (accessToken == nullptr) return 0;
    return tokens.SecondsLeft(ConvertWideToUtf8(FromAbi(accessToken)));
  });
}

OU_FLAG CurrentDailyMoUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = kMaxBytes;
  *maxSeconds = kMaxSeconds;
  return kFlagTrue;
}

// Everything the upload asks of the service happens on the upload thread; here only the
// arguments and the sign-in are looked at.
OU_FLAG CurrentDailyMoUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                       const OU_WCHAR* tags, const OU_WCHAR* category,
                                       const OU_WCHAR* privacy, const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::optional<bool> madeForKids = MadeForKidsSetting();
    const Tokens held = tokens.Held();
    if (UploadRunning() || filePath == nullptr || *filePath == 0 || !madeForKids ||
        (held.accessToken.empty() && held.refreshToken.empty()))
      return kFlagFalse;
    details = VideoDetails{FromAbi(title),
                           FromAbi(description),
                           FromAbi(tags),
                           FromAbi(category),
                           DailymotionPrivacy(FromAbi(privacy)) != VideoPrivacy::Public,
                           *madeForKids,
                           FromAbi(filePath)};
    published = PublishedVideo{};
    ClearRequest();
    UploadJob job = [this](PostContext& context, int32_t* outcome) {
      return PublishVideo(tokens, request, details, published, context, outcome);
    };
    return StartUploadThread(sink, std::move(job)) ? kFlagTrue : kFlagFalse;
  });
}

// A private video's address is its private id's, the one others can open.
void CurrentDailyMoUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr) return;
    const bool byPrivateId = published.isPrivate && !published.privateId.empty();
    const std::string& id = byPrivateId ? published.privateId : published.id;
    CopyWhole(id.empty() ? u"" : ConvertUtf8ToWide(std::string(kVideoPageAddress) + id), buffer);
  });
}

OU_STATUS CurrentDailyMoUploader::LoadCategories() {
  return Guarded<OU_STATUS>(kStatusFail,
                            [&] { return LoadChannels(categories) ? kStatusOk : kStatusFail; });
}

int32_t CurrentDailyMoUploader::GetCategoryCount() { return categories.Count(); }

OU_STATUS CurrentDailyMoUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}

OU_STATUS CurrentDailyMoUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}

}  // namespace onlineupload
