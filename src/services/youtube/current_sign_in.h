// current_sign_in.h - Google's sign-in for desktop applications today: the authorization
// address with PKCE and state, the redirect the loopback address receives, the token endpoint.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/service_call.h"
#include "platform/http.h"

namespace onlineupload::youtube {

struct SignInRequest {
  std::string clientId;
  std::string redirectAddress;  // the listener's, http://127.0.0.1:PORT
  std::string state;
  std::string challenge;  // PKCE S256
};

// The authorization address, every value form-encoded.
std::string CurrentAuthorizeAddress(const SignInRequest& request);

// What a redirect address says, when it is one to redirectAddress.
struct RedirectResult {
  enum class Kind { kNotOurs, kCode, kRefused };
  Kind kind = Kind::kNotOurs;
  std::string code;   // kCode
  std::string state;  // as received, empty when absent
};
RedirectResult ReadRedirect(std::string_view address, std::string_view redirectAddress);

// The form bodies of the code exchange and the refresh.
std::string CodeExchangeForm(std::string_view code, std::string_view verifier,
                             std::string_view redirectAddress, std::string_view clientId,
                             std::string_view clientSecret);
std::string RefreshForm(std::string_view refreshToken, std::string_view clientId,
                        std::string_view clientSecret);

// POST /token on the OAuth host with a form body; cancellation may be null.
ServiceAnswer PostTokenForm(const std::string& form,
                            std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);

// A token answer's fields; nothing unless it is a 200 with an access token.
struct TokenGrant {
  std::string accessToken;
  std::optional<std::string> refreshToken;
  std::optional<std::string> scope;
  std::optional<int64_t> expiresIn;
};
std::optional<TokenGrant> ReadTokenGrant(const ServiceAnswer& answer);

// Seconds the token information endpoint says token stays valid; nothing when it does not say.
std::optional<int64_t> QueryCurrentTokenLifetime(std::string_view accessToken);

}  // namespace onlineupload::youtube
