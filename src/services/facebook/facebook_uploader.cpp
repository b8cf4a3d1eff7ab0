// facebook_uploader.cpp - the Facebook uploader: Graph API sign-in, upload limits, video upload.
#include "services/facebook/facebook_uploader.h"

#include "base/abi_text.h"
#include "core/guard.h"
#include "base/status.h"
#include "net/service_call.h"
#include "platform/codepage.h"
#include "services/facebook/facebook_settings.h"
#include "util/json_scraper.h"
#include "util/url_encoding.h"

namespace onlineupload {
namespace {

using platform::ConvertNarrowToWide;
using platform::ConvertWideToNarrow;

// Signs a user in by browser redirect and posts a video to the Graph API from an upload thread.
// HandleRedirect takes the code out of the redirect and ExchangeCode trades it for an answer kept
// whole in tokenResponse. GetUploadLimits and Upload append that text to their query strings, so
// sign-in has to come first. GetVideoUrl reads the finished upload's response and therefore has a
// result only after a successful upload.
constexpr size_t kAuthorizeUrlCapacity = 320;
constexpr size_t kLatestRedirectIndex = 10;

std::string Narrow(std::u16string_view text) { return ConvertWideToNarrow(text); }

// Where "code=" starts as a parameter name: at the start of the query or the fragment, or after
// another parameter. "error_code=200" in a denial is no code.
size_t FindCodeParameter(std::u16string_view address) {
  constexpr std::u16string_view kName = u"code=";
  for (size_t at = address.find(kName); at != std::u16string_view::npos;
       at = address.find(kName, at + 1)) {
    // The character in front decides: in "?error_code=200" the match follows "_" and the search
    // moves on, while in "?code=AB" it follows "?". Testing at > 0 first keeps address[at - 1] in
    // range.
    if (at > 0 && std::u16string_view(u"?&#").find(address[at - 1]) != std::u16string_view::npos)
      return at;
  }
  return std::u16string_view::npos;
}

// A limit as the service's signed 32-bit number taken as unsigned.
double AsUnsignedLimit(int32_t value) { return static_cast<double>(static_cast<uint32_t>(value)); }

}  // namespace

FacebookUploader::FacebookUploader(UploadProgress* sink) : UploaderBase(sink) {
  clientId = facebook::kApplicationKey;
  clientSecret = facebook::kApplicationSecret;
}

void FacebookUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] { clientId = Narrow(FromAbi(id)); });
}

void FacebookUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] { clientSecret = Narrow(FromAbi(secret)); });
}

OU_FLAG FacebookUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    std::u16string address = u"https://";
    address.append(facebook::kWebHost)
        .append(u"/dialog/oauth?client_id=")
        .append(facebook::kApplicationId)
        .append(u"&redirect_uri=")
        .append(facebook::kRedirectAddress)
        .append(u"&scope=")
        .append(facebook::kAuthorizeScope);
    CopyBounded(address, buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

OU_FLAG FacebookUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr) return kFlagFalse;
    const std::u16string address = FromAbi(url);
    size_t found = address.find(facebook::kRedirectWithoutScheme);
    // A page other than the redirect address returns false and leaves signedIn untouched, so the
    // caller can tell it from a denial, which returns true with signedIn 0.
    if (found == std::u16string::npos || found > kLatestRedirectIndex) return kFlagFalse;
    *signedIn = 1;
    // Decoding comes before the search, so the code is held in plain form and ExchangeCode encodes
    // it exactly once.
    const std::u16string decoded = PercentDecode(address);
    size_t code = FindCodeParameter(decoded);
    if (code == std::u16string::npos) {
      *signedIn = 0;
      return kFlagTrue;
    }
    // Steps over the five characters of "code=" to the value.
    code += 5;
    // The value ends at the fragment: in "?code=AB#_=_" it starts at 6, "#" is at 8, and two
    // characters are taken. Without a "#", npos minus code still exceeds what is left, so substr
    // takes the rest.
    authorizationCode = decoded.substr(code, decoded.find(u'#', code) - code);
    ExchangeCode();
    return kFlagTrue;
  });
}

// The code goes through the reserved-character encoder so that a crafted redirect cannot add
// parameters to the exchange; the service's codes hold none of those characters.
void FacebookUploader::ExchangeCode() {
  std::string body = "client_id=" + Narrow(facebook::kApplicationId);
  // OAuth expects the same redirect address here as in the authorize request, so both are built
  // from kRedirectAddress.
  body += "&redirect_uri=" + EncodeReservedCharacters(Narrow(facebook::kRedirectAddress));
  body += "&client_secret=" + clientSecret;
  body += "&code=" + EncodeReservedCharacters(Narrow(authorizationCode));

  ServiceCall call;
  call.host = facebook::kGraphApiHost;
  call.port = 443;
  call.verb = "POST";
  call.path = "/oauth/access_token";
  call.headers = "Content-Type: application/x-www-form-urlencoded\n";
  call.body = body;
  ServiceAnswer answer = PerformServiceCall(call);
  // The body is stored unparsed because later calls append it as query text. When the request was
  // not sent, the earlier value stays.
  if (answer.sent) tokenResponse = answer.body;
}

OU_FLAG FacebookUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    // Hands out the whole stored answer, not a token cut out of it. No length is passed in, so the
    // caller's buffer must have room for all of it.
    CopyWhole(ConvertNarrowToWide(tokenResponse), buffer);
    return kFlagTrue;
  });
}

OU_FLAG FacebookUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
    ServiceCall call;
    call.host = facebook::kGraphApiHost;
    call.port = 443;
    call.verb = "GET";
    call.path = "/me?fields=video_upload_limits&" + tokenResponse;
    ServiceAnswer answer = PerformServiceCall(call);
    // Both numbers are read into locals first, so a missing one returns false with neither output
    // written. They are scraped as signed values and widened through AsUnsignedLimit: -2147483648
    // becomes 2147483648.0.
    int32_t length = 0;
    int32_t size = 0;
    if (!ScrapeJsonNumber(answer.body, "length", length)) return kFlagFalse;
    if (!ScrapeJsonNumber(answer.body, "size", size)) return kFlagFalse;
    *maxBytes = AsUnsignedLimit(size);
    *maxSeconds = AsUnsignedLimit(length);
    return kFlagTrue;
  });
}

OU_FLAG FacebookUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                 const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                 const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    // This test stands before ClearRequest so that a refused second upload leaves the running
    // one's request alone.
    if (UploadRunning()) return kFlagFalse;
    ClearRequest();
    const std::string titleUtf8 = platform::ConvertWideToUtf8(FromAbi(title));
    const std::string descriptionUtf8 = platform::ConvertWideToUtf8(FromAbi(description));
    std::u16string address = u"https://";
    address.append(facebook::kGraphVideoHost)
        .append(u"/me/videos?")
        .append(ConvertNarrowToWide(tokenResponse));
    // A refused address would leave the previous one, and with it the previous sign-in's token.
    if (!request.SetAddress(address)) return kFlagFalse;
    request.AddFormField("title", titleUtf8);
    request.AddFormField("description", descriptionUtf8);
    request.AddFilePart(u"file", FromAbi(filePath), u"application/octet-stream");
    // The thread reports straight to the host's sink, since nothing remains to be done after the
    // transfer. False here means the thread did not start.
    return StartUploadThread(sink) ? kFlagTrue : kFlagFalse;
  });
}

void FacebookUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    // An error answer names no video, though its "fbtrace_id" would satisfy the scraper.
    if (buffer == nullptr || !uploadThread || !UploadAnsweredWithSuccess()) return;
    std::string id;
    // A response without an id, or with an empty one, leaves the buffer as it was, like the early
    // return above.
    if (!ScrapeJsonString(UploadResponseText(), "id", id) || id.empty()) return;
    std::u16string address = u"http://";
    address.append(facebook::kWebHost).append(u"/video/video.php?v=").append(ConvertNarrowToWide(id));
    CopyWhole(address, buffer);
  });
}

bool FacebookUploader::UploadAnsweredWithSuccess() const {
  // Needs both a transfer that ended with kStatusOk and a 2xx answer: 200 / 100 and 299 / 100 give
  // 2, while 302 gives 3 and 400 gives 4.
  return outcome[0] == kStatusOk && outcome[1] / 100 == 2;
}

// From here down the members return fixed answers, because this uploader keeps no refresh token,
// category list or granted scope. Callers must expect null from the two text getters.
OU_FLAG FacebookUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagFalse; }
OU_STATUS FacebookUploader::LoadCategories() { return kStatusFail; }
int32_t FacebookUploader::GetCategoryCount() { return 0; }
OU_STATUS FacebookUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusFail; }
OU_STATUS FacebookUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusFail; }
const OU_WCHAR* FacebookUploader::GetGrantedScope() { return nullptr; }
const OU_WCHAR* FacebookUploader::GetRefreshToken() { return nullptr; }

}  // namespace onlineupload
