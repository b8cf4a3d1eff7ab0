// sign_in_proof_test.cpp - SHA-256, base64url, the PKCE S256 pair and the sign-in state against
// published vectors, and the random source they draw on.
#include "platform/sign_in_proof.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base64url.h"
#include "platform/crypto.h"
#include "platform/random.h"

namespace {

using namespace onlineupload::platform;

std::string Hex(const uint8_t* bytes, size_t length) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

TEST(Sha256, PublishedExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      // The one-block, two-block and long-message examples of the Secure Hash Standard.
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
  };
  for (const Case& c : cases) {
    uint8_t digest[32] = {};
    ASSERT_TRUE(ComputeSha256(c.message.data(), c.message.size(), digest));
    EXPECT_EQ(Hex(digest, sizeof digest), c.digest) << c.message.substr(0, 8);
  }
}

TEST(Base64Url, UrlSafeAlphabetWithoutPadding) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  };
  auto bytes = [](const char* text) {
    return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text));
  };
  const Case cases[] = {
      // The base64 test vectors of RFC 4648 section 10, their padding left off.
      {bytes(""), ""},
      {bytes("f"), "Zg"},
      {bytes("fo"), "Zm8"},
      {bytes("foo"), "Zm9v"},
      {bytes("foob"), "Zm9vYg"},
      {bytes("fooba"), "Zm9vYmE"},
      {bytes("foobar"), "Zm9vYmFy"},
      // "+" and "/" of the standard alphabet become "-" and "_".
      {{0xfb, 0xff}, "-_8"},
      {{0xfb, 0xef, 0xbe}, "----"},
      {{0xff, 0xff, 0xff}, "____"},
      // The verifier's octets of RFC 7636 appendix B.
      {{116, 24,  223, 180, 151, 153, 224, 37,  79, 250, 96, 125, 216, 173, 187, 186,
        22,  212, 37,  77,  105, 214, 191, 240, 91, 88,  5,  88,  83,  132, 141, 121},
       "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeBase64Url(c.bytes.data(), c.bytes.size()), c.text);
  }
}

TEST(Pkce, ChallengeOfThePublishedVerifier) {
  // RFC 7636 appendix B.
  EXPECT_EQ(PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

bool UrlSafe(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  });
}

TEST(Pkce, FreshPairsAreLongUnreservedAndDiffer) {
  const std::optional<PkcePair> first = NewPkcePair();
  const std::optional<PkcePair> second = NewPkcePair();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->verifier.size(), 64u);  // within the 43 to 128 characters allowed
  EXPECT_TRUE(UrlSafe(first->verifier)) << first->verifier;
  EXPECT_EQ(first->challenge, PkceChallenge(first->verifier));
  EXPECT_EQ(first->challenge.size(), 43u);
  EXPECT_NE(first->verifier, second->verifier);
}

TEST(SignInState, FreshStatesCarry128BitsAndDiffer) {
  const std::optional<std::string> first = NewSignInState();
  const std::optional<std::string> second = NewSignInState();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->size(), 22u);
  EXPECT_TRUE(UrlSafe(*first)) << *first;
  EXPECT_NE(*first, *second);
}

TEST(SignInState, OnlyTheSameStateMatches) {
  struct Case {
    const char* expected;
    const char* received;
    bool matches;
  };
  const Case cases[] = {
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "Qk9KX2V4YW1wbGVfc3RhdGU", true},
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "Qk9KX2V4YW1wbGVfc3RhdGV", false},  // last character
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "qk9KX2V4YW1wbGVfc3RhdGU", false},  // first character
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "Qk9KX2V4YW1wbGVfc3RhdG", false},   // a prefix
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "Qk9KX2V4YW1wbGVfc3RhdGUx", false},
      {"Qk9KX2V4YW1wbGVfc3RhdGU", "", false},  // missing
      {"", "", false},                         // no state was sent: nothing is ours
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignInStateMatches(c.expected, c.received), c.matches)
        << c.expected << " / " << c.received;
  }
}

TEST(RandomSource, FillsLargeBuffersEntirely) {
  std::vector<uint8_t> buffer(1 << 20, 0);
  ASSERT_TRUE(RandomBytes(buffer.data(), buffer.size()));
  // Each end of a mebibyte of random bytes holds a non-zero byte (4096 zeros: odds 2^-32768).
  EXPECT_TRUE(std::any_of(buffer.begin(), buffer.begin() + 4096, [](uint8_t b) { return b; }));
  EXPECT_TRUE(std::any_of(buffer.end() - 4096, buffer.end(), [](uint8_t b) { return b; }));
  EXPECT_TRUE(RandomBytes(buffer.data(), 0));
}

}  // namespace
