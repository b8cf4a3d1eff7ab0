// vimeo_uploader.cpp - the Vimeo uploader: OAuth 1.0a sign-in, quota, upload ticket, transfer, and
// the calls that close the ticket and set the video's metadata.
#include "services/vimeo/vimeo_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "net/header_value.h"
#include "net/service_call.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "services/vimeo/api_value_encoding.h"
#include "services/vimeo/oauth_signature.h"
#include "services/vimeo/vimeo_answers.h"
#include "services/vimeo/vimeo_settings.h"
#include "util/url_encoding.h"

namespace onlineupload {
namespace {

using platform::ConvertNarrowToWide;
using platform::ConvertWideToNarrow;

constexpr size_t kAuthorizeUrlCapacity = 320;

std::string SiteUrl(std::string_view scheme, std::string_view path) {
  return std::string(scheme) + "://" + std::string(vimeo::kSiteHost) + std::string(path);
}

}  // namespace

VimeoUploader::VimeoUploader(UploadProgress* sink)
    : UploaderBase(sink), BackgroundUploadProgress(sink) {
  clientId = vimeo::kConsumerKey;
  clientSecret = vimeo::kConsumerSecret;
}

VimeoUploader::~VimeoUploader() { EndUpload(); }

void VimeoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id != nullptr) clientId = ConvertWideToNarrow(FromAbi(id));
  });
}

void VimeoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret != nullptr) clientSecret = ConvertWideToNarrow(FromAbi(secret));
  });
}

// ---- Signing ----

vimeo::OAuthValues VimeoUploader::NextOAuthValues() {
  oauthNonce = vimeo::MakeNonce();
  oauthTimestamp = vimeo::MakeTimestamp();
  return vimeo::OAuthValues{clientId, oauthToken, oauthVerifier, oauthNonce, oauthTimestamp};
}

std::string VimeoUploader::SignedHeader(std::string_view url, std::string_view parameters,
                                        std::string_view key) {
  signatureBaseString = vimeo::SignatureBaseString(url, parameters);
  return vimeo::SignHmacSha1(signatureBaseString, key);
}

std::string VimeoUploader::SendTokenRequest(std::string_view path, const std::string& header) {
  ServiceCall call;
  call.host = vimeo::kSiteHost;
  call.port = 443;
  call.verb = "GET";
  call.path = path;
  call.headers = header;
  return PerformServiceCall(call).body;
}

std::string VimeoUploader::CallRestMethod(const vimeo::RestMethod& method) {
  const vimeo::OAuthValues values = NextOAuthValues();
  const std::string signature =
      SignedHeader(SiteUrl("http", vimeo::kRestPath), vimeo::RestParameters(method, values),
                   vimeo::SigningKey(clientSecret, oauthTokenSecret));
  if (!CanStandInHeaderLine(oauthToken)) return "";  // it would end its header line
  ServiceCall call;
  call.host = vimeo::kSiteHost;
  call.port = 80;
  call.verb = "GET";
  call.path = std::string(vimeo::kRestPath) + "?" + vimeo::RestQuery(method);
  call.headers = vimeo::RestHeader(values, signature);
  call.cancellation = UploadAbandonment();
  return PerformServiceCall(call).body;
}

// ---- Sign-in ----

bool VimeoUploader::ParseOAuthToken(const std::string& text) {
  auto value = vimeo::FindFormValue(text, "oauth_token=");
  if (value) oauthToken = std::move(*value);
  return value.has_value();
}

bool VimeoUploader::ParseOAuthTokenSecret(const std::string& text) {
  auto value = vimeo::FindFormValue(text, "oauth_token_secret=");
  if (value) oauthTokenSecret = std::move(*value);
  return value.has_value();
}

bool VimeoUploader::ParseOAuthVerifier(const std::string& text) {
  auto value = vimeo::FindTrailingValue(text, "oauth_verifier=");
  if (value) oauthVerifier = std::move(*value);
  return value.has_value();
}

void VimeoUploader::FetchRequestToken() {
  const vimeo::OAuthValues values = NextOAuthValues();
  const std::string signature =
      SignedHeader(SiteUrl("https", "/oauth/request_token"), vimeo::RequestTokenParameters(values),
                   vimeo::SigningKey(clientSecret, ""));
  const std::string answer =
      SendTokenRequest("/oauth/request_token", vimeo::RequestTokenHeader(values, signature));
  ParseOAuthToken(answer);
  ParseOAuthTokenSecret(answer);
}

// The token and the verifier stand in the Authorization header: one with a CR, LF or zero byte
// stops the request before it is sent, and the sign-in keeps its request token.
void VimeoUploader::FetchAccessToken() {
  if (!CanStandInHeaderLine(oauthToken) || !CanStandInHeaderLine(oauthVerifier)) return;
  const vimeo::OAuthValues values = NextOAuthValues();
  const std::string signature =
      SignedHeader(SiteUrl("https", "/oauth/access_token"), vimeo::AccessTokenParameters(values),
                   vimeo::SigningKey(clientSecret, oauthTokenSecret));
  const std::string answer =
      SendTokenRequest("/oauth/access_token", vimeo::AccessTokenHeader(values, signature));
  ParseOAuthToken(answer);
  ParseOAuthTokenSecret(answer);
}

// The token stands encoded, so that one with "&", "#" or a blank keeps the address whole. An
// address that leaves no room for its terminator would reach the browser unterminated or cut,
// with a cut token: no address then.
OU_FLAG VimeoUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    FetchRequestToken();
    if (buffer == nullptr) return kFlagFalse;
    const std::u16string address = ConvertNarrowToWide(SiteUrl(
        "https",
        "/oauth/authorize?oauth_token=" + vimeo::EncodeApiBytes(oauthToken) + "&permission=write"));
    const bool fits = address.size() < kAuthorizeUrlCapacity;
    CopyBounded(fits ? address : std::u16string(), buffer, kAuthorizeUrlCapacity);
    return fits ? kFlagTrue : kFlagFalse;
  });
}

OU_FLAG VimeoUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr) return kFlagFalse;
    const std::string address = ConvertWideToNarrow(FromAbi(url));
    if (address == vimeo::kHomePage) {
      *signedIn = 0;
      return kFlagTrue;
    }
    if (!ParseOAuthVerifier(address)) return kFlagFalse;
    *signedIn = 1;
    // The address carries both values percent-encoded; the signed request encodes them again.
    oauthVerifier = PercentDecodeBytes(oauthVerifier);
    if (ParseOAuthToken(address)) oauthToken = PercentDecodeBytes(oauthToken);
    FetchAccessToken();
    return kFlagTrue;
  });
}

// ---- Quota ----

void VimeoUploader::FetchQuota() {
  quotaResponse = ConvertNarrowToWide(CallRestMethod({"", "vimeo.videos.upload.getQuota", ""}));
}

bool VimeoUploader::ParseQuota() {
  const std::optional<double> free = vimeo::ParseQuotaAnswer(quotaResponse);
  if (free) freeSpace = *free;
  return free.has_value();
}

OU_FLAG VimeoUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
    FetchQuota();
    if (!ParseQuota()) return kFlagFalse;
    *maxBytes = freeSpace;
    *maxSeconds = 0.0;
    return kFlagTrue;
  });
}

// ---- Upload ----

void VimeoUploader::FetchTicket() {
  ticketResponse = ConvertNarrowToWide(CallRestMethod({"", "vimeo.videos.upload.getTicket", ""}));
}

bool VimeoUploader::ParseTicket() {
  std::optional<vimeo::UploadTicket> ticket = vimeo::ParseTicketAnswer(ticketResponse);
  if (!ticket) return false;
  uploadEndpoint = std::move(ticket->endpoint);
  ticketId = std::move(ticket->id);
  return true;
}

OU_FLAG VimeoUploader::Upload(const OU_WCHAR* titleText, const OU_WCHAR* descriptionText,
                              const OU_WCHAR* tagsText, const OU_WCHAR*,
                              const OU_WCHAR* privacyText, const OU_WCHAR* path) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (UploadRunning()) return kFlagFalse;
    FetchTicket();
    if (!ParseTicket()) return kFlagFalse;
    filePath = FromAbi(path);
    fileName = platform::FileNameOfPath(filePath);
    title = FromAbi(titleText);
    description = FromAbi(descriptionText);
    tags = FromAbi(tagsText);
    privacy = FromAbi(privacyText);

    ClearRequest();
    // An endpoint the request refuses must not leave the previous ticket's address in place:
    // without an address the transfer fails and is reported like any other failure.
    if (!request.SetAddress(ConvertNarrowToWide(uploadEndpoint))) {
      request.host.clear();
      request.path.clear();
      request.query.clear();
      request.port = 0;
    }
    request.AddFormField("ticket_id", ticketId);
    request.AddFormField("chunk_id", "0");
    request.AddFilePart(u"file_data", filePath, u"application/octet-stream");
    return StartUploadThread(static_cast<BackgroundUploadProgress*>(this)) ? kFlagTrue : kFlagFalse;
  });
}

// ---- Completion and metadata ----

void VimeoUploader::CompleteUpload() {
  completeResponse =
      CallRestMethod({"filename=" + vimeo::EncodeApiValue(fileName), "vimeo.videos.upload.complete",
                      "&ticket_id=" + vimeo::EncodeApiBytes(ticketId)});
  completeResponseWide = ConvertNarrowToWide(completeResponse);
}

bool VimeoUploader::ParseVideoId() {
  std::optional<std::string> id = vimeo::ParseVideoIdAnswer(completeResponseWide);
  if (id) videoId = std::move(*id);
  return id.has_value();
}

void VimeoUploader::SetVideoTitle() {
  CallRestMethod(
      {"", "vimeo.videos.setTitle",
       "&title=" + vimeo::EncodeApiValue(title) + "&video_id=" + vimeo::EncodeApiBytes(videoId)});
}

void VimeoUploader::SetVideoDescription() {
  CallRestMethod({"description=" + vimeo::EncodeApiValue(description),
                  "vimeo.videos.setDescription", "&video_id=" + vimeo::EncodeApiBytes(videoId)});
}

void VimeoUploader::AddVideoTags() {
  CallRestMethod(
      {"", "vimeo.videos.addTags",
       "&tags=" + vimeo::EncodeApiValue(tags) + "&video_id=" + vimeo::EncodeApiBytes(videoId)});
}

void VimeoUploader::SetVideoPrivacy() {
  CallRestMethod({"", "vimeo.videos.setPrivacy",
                  "&privacy=" + PrivacyWord() + "&video_id=" + vimeo::EncodeApiBytes(videoId)});
}

std::string VimeoUploader::PrivacyWord() const {
  return privacy == u"false" ? "anybody" : "nobody";
}

// The ticket is closed whatever the transfer's result; the metadata goes only to a video this
// completion named, never to an earlier upload's. A release skips what is left of it.
void VimeoUploader::OnUploadComplete(OU_STATUS result) {
  Guarded([&] {
    videoId.clear();
    if (UploadAbandoned()) return;
    CompleteUpload();
    if (!ParseVideoId() || videoId.empty()) return;
    for (void (VimeoUploader::*step)() :
         {&VimeoUploader::SetVideoTitle, &VimeoUploader::SetVideoDescription,
          &VimeoUploader::AddVideoTags, &VimeoUploader::SetVideoPrivacy}) {
      if (UploadAbandoned()) return;
      (this->*step)();
    }
  });
  ReportUploadComplete(result);
}

void VimeoUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr || videoId.empty() || hostSink->IsCancelled()) return;
    CopyWhole(ConvertNarrowToWide(SiteUrl("http", "/" + videoId)), buffer);
  });
}

void VimeoUploader::GetResponse(char* buffer, uint32_t* size) {
  Guarded([&] { CopyResponse(completeResponse, buffer, size); });
}

OU_FLAG VimeoUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagTrue; }
OU_STATUS VimeoUploader::LoadCategories() { return kStatusOk; }
int32_t VimeoUploader::GetCategoryCount() { return 0; }
OU_STATUS VimeoUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusOk; }
OU_STATUS VimeoUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusOk; }
const OU_WCHAR* VimeoUploader::GetGrantedScope() { return ToAbi(emptyText); }
const OU_WCHAR* VimeoUploader::GetRefreshToken() { return ToAbi(emptyText); }
OU_FLAG VimeoUploader::GetAccessToken(OU_WCHAR*) { return kFlagFalse; }

}  // namespace onlineupload
