// google_oauth.cpp - Google's OAuth 2.0 for installed applications: the sign-in address, the result
// page's title, the token endpoint and the token information endpoint.
#include "services/youtube/google_oauth.h"

#include "platform/codepage.h"
#include "services/youtube/youtube_settings.h"
#include "util/json_scraper.h"
#include "util/url_encoding.h"

namespace onlineupload::youtube {
namespace {

using platform::ConvertNarrowToWide;
using platform::ConvertWideToNarrow;

// The result page puts its marker at the start of the title; the browser may prefix a little.
constexpr size_t kLatestMarkerIndex = 10;
constexpr uint32_t kSmallReadChunk = 260;
constexpr uint32_t kQuickConnectTimeoutMs = 1000;

std::u16string Encoded(std::string_view value) {
  return EncodeReservedCharacters(ConvertNarrowToWide(value));
}

bool StartsNearTheBeginning(std::u16string_view title, std::u16string_view marker) {
  const size_t found = title.find(marker);
  return found != std::u16string_view::npos && found <= kLatestMarkerIndex;
}

}  // namespace

std::u16string AuthorizeUrl(std::string_view clientId) {
  std::u16string address = u"https://";
  address.append(ConvertNarrowToWide(kAccountsHost))
      .append(u"/o/oauth2/auth?client_id=")
      .append(Encoded(clientId))
      .append(u"&redirect_uri=")
      .append(Encoded(kRedirectAddress))
      .append(u"&response_type=")
      .append(Encoded("code"))
      .append(u"&scope=")
      .append(Encoded(kScope))
      .append(u"&access_type=")
      .append(Encoded("offline"));
  return address;
}

ResultTitle ReadResultTitle(std::u16string_view title) {
  ResultTitle result;
  if (StartsNearTheBeginning(title, kSuccessMarker)) {
    result.kind = ResultTitle::Kind::kSuccess;
    const std::u16string decoded = PercentDecode(title);
    const size_t code = decoded.find(u"code=");
    if (code != std::u16string::npos) result.code = decoded.substr(code + 5);
    return result;
  }
  if (StartsNearTheBeginning(title, kRefusalMarker)) result.kind = ResultTitle::Kind::kDenied;
  return result;
}

std::string CodeExchangeBody(std::u16string_view code, std::string_view clientId,
                             std::string_view clientSecret) {
  std::string body = "code=" + EncodeReservedCharacters(ConvertWideToNarrow(code));
  body.append("&client_id=").append(clientId);
  body.append("&client_secret=").append(clientSecret);
  body.append("&redirect_uri=").append(EncodeReservedCharacters(kRedirectAddress));
  body.append("&grant_type=authorization_code");
  return body;
}

std::string RefreshBody(std::string_view clientId, std::string_view clientSecret,
                        std::string_view refreshToken) {
  std::string body = "client_id=";
  body.append(clientId);
  body.append("&client_secret=").append(clientSecret);
  body.append("&refresh_token=").append(EncodeReservedCharacters(refreshToken));
  body.append("&grant_type=refresh_token");
  return body;
}

ServiceAnswer PostTokenRequest(const std::string& body) {
  ServiceCall call;
  call.host = kAccountsHost;
  call.port = 443;
  call.verb = "POST";
  call.path = "/o/oauth2/token";
  call.headers = "Content-Type: application/x-www-form-urlencoded\n";
  call.body = body;
  return PerformServiceCall(call);
}

int32_t QueryTokenLifetime(std::string_view accessToken) {
  ServiceCall call;
  call.host = kApisHost;
  call.port = 443;
  call.verb = "GET";
  call.path = "/oauth2/v1/tokeninfo?access_token=" + EncodeReservedCharacters(accessToken);
  call.connectTimeoutMs = kQuickConnectTimeoutMs;
  call.readChunk = kSmallReadChunk;
  const ServiceAnswer answer = PerformServiceCall(call);
  int32_t seconds = 0;
  if (!ScrapeJsonNumberSpaced(answer.body, "expires_in", seconds)) return -1;
  return seconds;
}

}  // namespace onlineupload::youtube
