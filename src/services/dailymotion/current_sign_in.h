// current_sign_in.h - signing in to today's Dailymotion API: the authorization address, the
// redirect the browser reaches, and the token answers of the code exchange and the refresh.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_call.h"

namespace onlineupload::dailymotion::current {

// response_type=code, client_id, redirect_uri, scope=manage_videos and state.
std::string AuthorizeAddress(std::string_view clientId, std::string_view redirectUri,
                             std::string_view state);

// What a browser address is to the sign-in: not the redirect (another page, or the redirect with
// a wrong or missing state), the user's refusal, or the authorization code (decoded once).
struct RedirectReading {
  enum class Kind { kNotOurs, kRefused, kCode } kind = Kind::kNotOurs;
  std::string code;
};
RedirectReading ReadRedirect(std::string_view address, std::string_view redirectUri,
                             std::string_view state);

struct Tokens {
  std::string accessToken;
  std::string refreshToken;
  std::string scope;
  int64_t expiresIn = -1;  // seconds from the answer; -1 when it did not say
};

// The token endpoint's answer: nothing unless it succeeded with an access token. A refresh answer
// without a refresh token keeps the one given.
std::optional<Tokens> ReadTokenAnswer(const ServiceAnswer& answer,
                                      std::string_view previousRefreshToken);

}  // namespace onlineupload::dailymotion::current
