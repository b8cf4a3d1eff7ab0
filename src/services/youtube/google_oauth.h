// google_oauth.h - Google's OAuth 2.0 for installed applications: the sign-in address, the result
// page's title, the token endpoint and the token information endpoint.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_call.h"

namespace onlineupload::youtube {

// The consent page's address for clientId, with every value through the reserved-character
// encoder.
std::u16string AuthorizeUrl(std::string_view clientId);

// What the title of a page the browser shows says about the sign-in.
struct ResultTitle {
  enum class Kind { kOther, kSuccess, kDenied };
  Kind kind = Kind::kOther;
  std::optional<std::u16string> code;  // success only: everything after "code=", decoded
};
ResultTitle ReadResultTitle(std::u16string_view title);

// The form bodies of the code exchange and of the refresh; the code and the refresh token go
// through the reserved-character encoder, so a "+" or "&" in them reaches the service as it is.
std::string CodeExchangeBody(std::u16string_view code, std::string_view clientId,
                             std::string_view clientSecret);
std::string RefreshBody(std::string_view clientId, std::string_view clientSecret,
                        std::string_view refreshToken);

// POST /o/oauth2/token on the accounts host with a form body.
ServiceAnswer PostTokenRequest(const std::string& body);

// Seconds the token stays valid by the token information endpoint; -1 when it does not say.
int32_t QueryTokenLifetime(std::string_view accessToken);

}  // namespace onlineupload::youtube
