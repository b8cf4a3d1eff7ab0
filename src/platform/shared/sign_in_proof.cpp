// sign_in_proof.cpp - PKCE S256 verifier and challenge, and the sign-in state.
#include "platform/sign_in_proof.h"

#include <cstdint>

#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/random.h"

namespace onlineupload::platform {
namespace {

// length random bytes as base64url text.
std::optional<std::string> RandomText(size_t length) {
  uint8_t bytes[48];
  if (length > sizeof bytes || !RandomBytes(bytes, length)) return std::nullopt;
  return EncodeBase64Url(bytes, length);
}

}  // namespace

std::string PkceChallenge(std::string_view verifier) {
  uint8_t digest[32];
  if (!ComputeSha256(verifier.data(), verifier.size(), digest)) return {};
  return EncodeBase64Url(digest, sizeof digest);
}

std::optional<PkcePair> NewPkcePair() {
  std::optional<std::string> verifier = RandomText(48);  // 48 bytes: 64 characters
  if (!verifier) return std::nullopt;
  std::string challenge = PkceChallenge(*verifier);
  if (challenge.empty()) return std::nullopt;
  return PkcePair{std::move(*verifier), std::move(challenge)};
}

std::optional<std::string> NewSignInState() { return RandomText(16); }

bool SignInStateMatches(std::string_view expected, std::string_view received) {
  if (expected.empty() || expected.size() != received.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ received[i]);
  return difference == 0;
}

}  // namespace onlineupload::platform
