// md5_hex_test.cpp - Md5Hex against the RFC 1321 suite and its failure texts.
#include "util/md5_hex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace onlineupload {
namespace {

TEST(Md5HexTest, Rfc1321Suite) {
  const std::vector<std::pair<std::string, std::string>> suite = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : suite) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Md5Hex(text), digest);
  }
}

TEST(Md5HexTest, HashesEveryByteIncludingEmbeddedZeros) {
  EXPECT_EQ(Md5Hex(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
  EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("a"));
}

TEST(Md5HexTest, EachProviderFailureHasItsOwnText) {
  const uint8_t digest[16] = {0x00, 0x01, 0x7f, 0x80, 0xab, 0xcd, 0xef, 0xff,
                              0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x09};
  const std::vector<std::pair<platform::Md5Outcome, std::string>> outcomes = {
      {platform::Md5Outcome::kOk, "00017f80abcdefff1020304050607009"},
      {platform::Md5Outcome::kAcquireFailed, "Error acquiring context"},
      {platform::Md5Outcome::kCreateHashFailed, "Error creating hash"},
      {platform::Md5Outcome::kHashDataFailed, "Error hashing data"},
      {platform::Md5Outcome::kGetHashFailed, "Error getting hash param"},
  };
  for (const auto& [outcome, text] : outcomes) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Md5ResultText(outcome, digest), text);
  }
}

}  // namespace
}  // namespace onlineupload
