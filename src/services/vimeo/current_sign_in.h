// current_sign_in.h - today's Vimeo sign-in on the wire: the authorization address, the redirect
// that answers it, and the code exchange with the application's Basic credentials.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// The redirect address the application registered: ONLINEUPLOAD_VIMEO_REDIRECT_URI or the
// built-in one.
std::string ConfiguredRedirectUri();

// A loopback redirect (http://127.0.0.1[:PORT]/PATH) is served by the sign-in listener on a
// port of its own; its path ("/" when none), or nothing for any other address.
std::optional<std::string> LoopbackRedirectPath(std::string_view redirectUri);

// https://api.vimeo.com/oauth/authorize?response_type=code&client_id&redirect_uri&state&scope
std::string AuthorizeAddress(std::string_view clientId, std::string_view redirectUri,
                             std::string_view state);

// What a redirect to redirectUri brings back; nothing for an address that is not one.
struct RedirectAnswer {
  std::optional<std::string> code;   // decoded
  std::optional<std::string> state;  // decoded
  std::optional<std::string> error;  // e.g. access_denied
};
std::optional<RedirectAnswer> ReadRedirect(std::string_view address, std::string_view redirectUri);

// "Authorization: basic BASE64(id:secret)" with both texts as they stand.
std::string BasicAuthorization(std::string_view clientId, std::string_view clientSecret);

// grant_type=authorization_code&code=...&redirect_uri=..., form-encoded.
std::string CodeExchangeBody(std::string_view code, std::string_view redirectUri);

}  // namespace onlineupload::vimeo
