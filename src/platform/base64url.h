// base64url.h - the URL-safe Base64 alphabet without padding, for sign-in proofs and states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace onlineupload::platform {

// "-" and "_" in place of "+" and "/", no "=" at the end, no line breaks.
std::string EncodeBase64Url(const uint8_t* data, size_t length);

}  // namespace onlineupload::platform
