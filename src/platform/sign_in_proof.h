// sign_in_proof.h - what binds an OAuth 2.0 sign-in to the application that started it: the
// PKCE verifier and its S256 challenge, and the state a redirect must bring back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::platform {

struct PkcePair {
  std::string verifier;   // 64 characters of the URL-safe alphabet, kept for the token request
  std::string challenge;  // sent with the authorization request, method S256
};

// The S256 challenge of a verifier: base64url of its SHA-256 digest, without padding; empty when
// the digest failed.
std::string PkceChallenge(std::string_view verifier);

// A fresh verifier of 384 random bits and its challenge; nothing when the random source or the
// digest failed.
std::optional<PkcePair> NewPkcePair();

// A fresh state of 128 random bits (22 characters); nothing when the random source failed.
std::optional<std::string> NewSignInState();

// Whether a redirect's state is the one sent: never for an empty expected or received state; the
// comparison takes the same time wherever the texts differ.
bool SignInStateMatches(std::string_view expected, std::string_view received);

}  // namespace onlineupload::platform
