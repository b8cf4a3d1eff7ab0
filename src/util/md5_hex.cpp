// md5_hex.cpp - MD5 of a text as 32 lowercase hexadecimal characters, for OAuth nonces.
#include "util/md5_hex.h"

namespace onlineupload {
namespace {

// Hashes a text with the platform's MD5 provider and returns either the digest in hex or an error
// phrase in the same string. Md5Hex passes the outcome and digest to Md5ResultText, which formats
// the digest only on success. A digest has 32 characters and each error phrase is shorter, so
// length tells them apart.
std::string LowercaseHex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * count);
  for (size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 15];
  }
  return hex;
}

}  // namespace

std::string Md5ResultText(platform::Md5Outcome outcome, const uint8_t digest[16]) {
  switch (outcome) {
    case platform::Md5Outcome::kOk:
      return LowercaseHex(digest, 16);
    case platform::Md5Outcome::kAcquireFailed:
      return "Error acquiring context";
    case platform::Md5Outcome::kCreateHashFailed:
      return "Error creating hash";
    case platform::Md5Outcome::kHashDataFailed:
      return "Error hashing data";
    case platform::Md5Outcome::kGetHashFailed:
      return "Error getting hash param";
  }
  // Reached for an outcome that no case names, so it reads as a failure.
  return "Error getting hash param";
}

std::string Md5Hex(std::string_view text) {
  uint8_t digest[16] = {};
  platform::Md5Outcome outcome = platform::ComputeMd5(text.data(), text.size(), digest);
  return Md5ResultText(outcome, digest);
}

}  // namespace onlineupload
