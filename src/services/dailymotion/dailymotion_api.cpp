// dailymotion_api.cpp - one call to the Dailymotion API over TLS, its header blocks and the
// form-value encoding of its bodies.
#include "services/dailymotion/dailymotion_api.h"

#include "net/header_value.h"
#include "platform/codepage.h"
#include "services/dailymotion/dailymotion_settings.h"
#include "util/url_encoding.h"

namespace onlineupload::dailymotion {

// Builds and sends single requests to the Dailymotion API host. CallApiAuthorized checks the
// token, has AuthorizedHeaders put it behind the form header and passes the result to CallApi,
// which fills a ServiceCall and returns whatever PerformServiceCall answers. No state is kept
// between calls, so the caller supplies the token each time and prepares body values with
// EncodeFormValue.
std::string AuthorizedHeaders(std::string_view accessToken) {
  std::string headers(kFormHeader);
  headers.append("Authorization: OAuth ").append(accessToken);
  return headers;
}

ServiceAnswer CallApi(std::string_view verb, std::string_view path, std::string_view headers,
                      std::string_view body,
                      std::shared_ptr<platform::HttpCancellation> cancellation) {
  ServiceCall call;
  call.host = kApiHost;
  call.port = 443;
  call.verb = verb;
  call.path = path;
  call.headers = headers;
  call.body = body;
  call.cancellation = std::move(cancellation);
  return PerformServiceCall(call);
}

ServiceAnswer CallApiAuthorized(std::string_view verb, std::string_view path,
                                std::string_view accessToken, std::string_view body,
                                std::shared_ptr<platform::HttpCancellation> cancellation) {
  // The token is checked before any header text is built, so a refused one never reaches CallApi.
  if (!CanStandInHeaderLine(accessToken)) return ServiceAnswer{};
  return CallApi(verb, path, AuthorizedHeaders(accessToken), body, std::move(cancellation));
}

std::string EncodeFormValue(std::u16string_view value) {
  const std::u16string text(value);
  char16_t encoded[kEncodeUtf8UrlMaxLength + 1];
  // A result of 1 means the encoded text fitted the fixed buffer; with any other result the buffer
  // is ignored and the value is encoded again at full length.
  if (EncodeUtf8Url(text.c_str(), encoded, nullptr) == 1)
    return platform::ConvertWideToNarrow(encoded);
  return platform::ConvertWideToNarrow(EncodeUtf8UrlWhole(text));
}

}  // namespace onlineupload::dailymotion
