// md5_hex.h - MD5 of a text as 32 lowercase hexadecimal characters, for OAuth nonces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crypto.h"

namespace onlineupload {

// The digest of text's bytes in lowercase hex, or the text naming the provider step that
// failed ("Error acquiring context", "Error creating hash", "Error hashing data",
// "Error getting hash param").
std::string Md5Hex(std::string_view text);

// What Md5Hex answers for a provider outcome; digest is read only for kOk.
std::string Md5ResultText(platform::Md5Outcome outcome, const uint8_t digest[16]);

}  // namespace onlineupload
