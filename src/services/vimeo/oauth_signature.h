// oauth_signature.h - OAuth 1.0a timestamps, nonces and HMAC-SHA1 signatures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// The calendar time in whole seconds since 1970, in decimal.
std::string MakeTimestamp();

// The last 11 hexadecimal digits of the MD5 of timestamp followed by counter in decimal.
std::string NonceFromCounter(std::string_view timestamp, int32_t counter);

// A nonce from the current time and the process-wide counter, which starts at a random value in
// each process so that two processes signing within the same second do not send the same nonce.
std::string MakeNonce();

// Sets the process-wide counter, so that tests can pin the nonces that follow.
void SetNonceCounter(int32_t value);

// HMAC-SHA1 of base under key (both taken as bytes), in Base64, with + / = percent-encoded.
std::string SignHmacSha1(std::string_view base, std::string_view key);

}  // namespace onlineupload::vimeo
