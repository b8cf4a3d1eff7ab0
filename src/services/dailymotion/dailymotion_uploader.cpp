// dailymotion_uploader.cpp - the Dailymotion uploader: OAuth 2.0 sign-in, upload to an address the
// API hands out, then the video's creation, properties and tags before the host hears of the end.
#include "services/dailymotion/dailymotion_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "platform/codepage.h"
#include "services/dailymotion/channel_list_parser.h"
#include "services/dailymotion/dailymotion_api.h"
#include "services/dailymotion/dailymotion_settings.h"
#include "util/json_scraper.h"
#include "util/path_segment.h"
#include "util/unreserved_encoding.h"
#include "util/url_encoding.h"

namespace onlineupload {
namespace {

using dailymotion::CallApi;
using dailymotion::CallApiAuthorized;
using dailymotion::EncodeFormValue;
using platform::ConvertNarrowToWide;
using platform::ConvertWideToNarrow;

constexpr size_t kAuthorizeUrlCapacity = 320;

// JSON encoders may write "/" as "\/"; addresses are used with plain slashes. One pass, so a long
// answer costs its length.
std::string UndoEscapedSlashes(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '/') ++at;
    plain += text[at];
  }
  return plain;
}

}  // namespace

DailyMoUploader::DailyMoUploader(UploadProgress* sink)
    : UploaderBase(sink), BackgroundUploadProgress(sink) {
  clientId = dailymotion::kApiKey;
  clientSecret = dailymotion::kApiSecret;
}

DailyMoUploader::~DailyMoUploader() { EndUpload(); }

void DailyMoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id != nullptr) clientId = ConvertWideToNarrow(FromAbi(id));
  });
}

void DailyMoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret != nullptr) clientSecret = ConvertWideToNarrow(FromAbi(secret));
  });
}

OU_FLAG DailyMoUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    std::string address = "https://";
    address.append(dailymotion::kApiHost)
        .append("/oauth/authorize?response_type=code&client_id=")
        .append(clientId)
        .append("&redirect_uri=")
        .append(dailymotion::kRedirectAddress)
        .append("&scope=read+write&display=popup");
    CopyBounded(ConvertNarrowToWide(address), buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

OU_FLAG DailyMoUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr) return kFlagFalse;
    const std::u16string address = FromAbi(url);
    // A marker at position 0 is no refusal: a redirect has its address in front of it.
    if (address.find(dailymotion::kErrorMarker, 1) != std::u16string::npos) {
      *signedIn = 0;
      return kFlagTrue;
    }
    const std::string narrow = ConvertWideToNarrow(address);
    const size_t code = narrow.find("code=");
    if (code == std::string::npos) return kFlagFalse;
    const size_t start = code + 5;
    const size_t end = narrow.find('&', start);
    if (end == std::string::npos) return kFlagFalse;
    // The redirect carries the code percent-encoded; the exchange encodes it once more.
    authorizationCode = PercentDecodeBytes(narrow.substr(start, end - start));
    *signedIn = 1;
    ExchangeAuthorizationCode();
    return kFlagTrue;
  });
}

// The decoded code goes through the reserved-character encoder, so the service gets back what it
// handed out and a crafted redirect cannot add parameters to the exchange.
void DailyMoUploader::ExchangeAuthorizationCode() {
  std::string body = "grant_type=authorization_code&client_id=" + clientId;
  body += "&client_secret=" + clientSecret;
  body += "&redirect_uri=" + EncodeReservedCharacters(dailymotion::kRedirectAddress);
  body += "&code=" + EncodeReservedCharacters(authorizationCode);
  const ServiceAnswer answer = CallApi("POST", "/oauth/token", dailymotion::kFormHeader, body);

  ScrapeJsonString(answer.body, "access_token", accessToken);
  ScrapeJsonString(answer.body, "refresh_token", refreshToken);
  std::string scope;
  ScrapeJsonString(answer.body, "scope", scope);
  grantedScope = ConvertNarrowToWide(scope);
}

bool DailyMoUploader::RefreshAccessToken() {
  std::string body = "grant_type=refresh_token&client_id=" + clientId;
  body += "&client_secret=" + clientSecret;
  body += "&refresh_token=" + EncodeReservedCharacters(refreshToken);
  const ServiceAnswer answer = CallApi("POST", "/oauth/token", dailymotion::kFormHeader, body);

  std::string scope;
  ScrapeJsonString(answer.body, "scope", scope);
  grantedScope = ConvertNarrowToWide(scope);
  ScrapeJsonString(answer.body, "access_token", accessToken);
  return ScrapeJsonString(answer.body, "refresh_token", refreshToken) == 1;
}

OU_FLAG DailyMoUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    refreshTokenWide = FromAbi(token);
    refreshToken = ConvertWideToNarrow(refreshTokenWide);
    return RefreshAccessToken() ? kFlagTrue : kFlagFalse;
  });
}

const OU_WCHAR* DailyMoUploader::GetRefreshToken() {
  return Guarded<const OU_WCHAR*>(nullptr, [&] {
    refreshTokenWide = ConvertNarrowToWide(refreshToken);
    return ToAbi(refreshTokenWide);
  });
}

const OU_WCHAR* DailyMoUploader::GetGrantedScope() { return ToAbi(grantedScope); }

OU_FLAG DailyMoUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(ConvertNarrowToWide(accessToken), buffer);
    return kFlagTrue;
  });
}

OU_FLAG DailyMoUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = 2147483648.0;
  *maxSeconds = 1200.0;
  return kFlagTrue;
}

// Upload returns 1 once the thread runs, whatever the preparation found: a missing upload
// address surfaces as the transfer's failure. Only a second upload while one runs, and one whose
// thread cannot start (no completion would come), are refused.
OU_FLAG DailyMoUploader::Upload(const OU_WCHAR* newTitle, const OU_WCHAR* newDescription,
                                const OU_WCHAR* newTags, const OU_WCHAR* newCategory,
                                const OU_WCHAR* newPrivacy, const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (UploadRunning()) return kFlagFalse;
    videoId.clear();  // the video of an earlier upload is not this one's
    RefreshAccessToken();
    title = FromAbi(newTitle);
    description = FromAbi(newDescription);
    tags = FromAbi(newTags);
    category = FromAbi(newCategory);
    privacy = FromAbi(newPrivacy);
    ClearRequest();
    RequestUploadAddress();
    SetUploadAddress();
    request.AddFilePart(u"file", FromAbi(filePath), u"application/octet-stream");
    return StartUploadThread(static_cast<BackgroundUploadProgress*>(this)) ? kFlagTrue : kFlagFalse;
  });
}

void DailyMoUploader::RequestUploadAddress() {
  uploadAddress.clear();
  const ServiceAnswer answer = CallApiAuthorized("GET", "/file/upload", accessToken, "");
  if (ScrapeJsonString(answer.body, "upload_url", uploadAddress))
    uploadAddress = UndoEscapedSlashes(uploadAddress);
}

// Without a new address the request has none, so the file never goes to an earlier upload's.
void DailyMoUploader::SetUploadAddress() {
  request.host.clear();
  request.path.clear();
  request.query.clear();
  request.port = 0;
  if (!uploadAddress.empty()) request.SetAddress(ConvertNarrowToWide(uploadAddress));
}

// A release while the publication goes on skips what is left of it.
void DailyMoUploader::OnUploadComplete(OU_STATUS result) {
  Guarded([&] {
    std::string url;
    if (ScrapeJsonString(UploadResponseText(), "url", url)) {
      uploadedFileUrl = UndoEscapedSlashes(url);
      if (!UploadAbandoned() && CreateVideo()) {
        if (!UploadAbandoned()) SetVideoProperties();
        if (!UploadAbandoned()) SetVideoTags();
      }
    }
  });
  ReportUploadComplete(result);
}

// True when the service created a video; otherwise videoId stays empty.
bool DailyMoUploader::CreateVideo() {
  videoId.clear();
  const std::string body = "url=" + EncodeReservedCharacters(uploadedFileUrl);
  const ServiceAnswer answer =
      CallApiAuthorized("POST", "/videos", accessToken, body, UploadAbandonment());
  return ScrapeJsonString(answer.body, "id", videoId) == 1 && !videoId.empty();
}

// The id stands encoded in the path and the body: one that holds "/", "?", "#", ".." or "&"
// can neither leave its segment nor add a parameter.
std::string DailyMoUploader::VideoPath() const {
  return "/video/" + EncodePathSegmentBytes(videoId);
}

void DailyMoUploader::SetVideoProperties() {
  std::string body = "id=" + EncodeUnreservedBytes(videoId);
  body += "&title=" + EncodeFormValue(title);
  body += "&channel=" + EncodeFormValue(category);
  body += "&description=" + EncodeFormValue(description);
  body += "&published=true";
  body += "&private=" + EncodeFormValue(privacy);
  CallApiAuthorized("POST", VideoPath(), accessToken, body, UploadAbandonment());
}

void DailyMoUploader::SetVideoTags() {
  const std::string body =
      "id=" + EncodeUnreservedBytes(videoId) + "&tags=" + EncodeFormValue(tags);
  CallApiAuthorized("POST", VideoPath(), accessToken, body, UploadAbandonment());
}

void DailyMoUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr || hostSink->IsCancelled()) return;
    if (videoId.empty()) {
      CopyWhole(u"", buffer);
      return;
    }
    std::string address = "http://";
    address.append(dailymotion::kWebHost).append("/video/").append(videoId);
    CopyWhole(ConvertNarrowToWide(address), buffer);
  });
}

OU_STATUS DailyMoUploader::LoadCategories() {
  return Guarded<OU_STATUS>(kStatusFail, [&] {
    const ServiceAnswer answer =
        CallApi("GET", "/channels?fields=id,name&language=en&localization=us", "", "");
    dailymotion::ParseChannels(answer.body, categories);
    return answer.sent ? kStatusOk : kStatusFail;
  });
}

int32_t DailyMoUploader::GetCategoryCount() { return categories.Count(); }

OU_STATUS DailyMoUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}

OU_STATUS DailyMoUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}

}  // namespace onlineupload
