// hmac_sha1_test.cpp - HMAC-SHA1 against RFC 2202 and OpenSSL, keys around the block size and
// messages beyond the working buffer.
#include "util/hmac_sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <vector>

namespace onlineupload {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) (hex += kDigits[bytes[i] >> 4]) += kDigits[bytes[i] & 15];
  return hex;
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Sequence(size_t length, uint8_t first = 0) {
  Bytes bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

std::string Mac(HmacSha1Context& context, const Bytes& message, const Bytes& key) {
  uint8_t output[20];
  context.HmacSha1(message.data(), static_cast<uint32_t>(message.size()), key.data(),
                   static_cast<uint32_t>(key.size()), output);
  return Hex(output, 20);
}

std::string OpenSslMac(const Bytes& message, const Bytes& key) {
  uint8_t output[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // OpenSSL takes a null key as "keep the previous key", so an empty key needs a real pointer.
  static const uint8_t kNoKey = 0;
  HMAC(EVP_sha1(), key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message.data(),
       message.size(), output, &length);
  return Hex(output, length);
}

struct MacVector {
  const char* name;
  Bytes key;
  Bytes message;
  const char* mac;
};

TEST(HmacSha1Test, Rfc2202TestCases) {
  const std::vector<MacVector> vectors = {
      {"1", Bytes(20, 0x0b), FromText("Hi There"), "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"2", FromText("Jefe"), FromText("what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"3", Bytes(20, 0xaa), Bytes(50, 0xdd), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"4", Sequence(25, 1), Bytes(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {"5", Bytes(20, 0x0c), FromText("Test With Truncation"),
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {"6", Bytes(80, 0xaa), FromText("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"7", Bytes(80, 0xaa),
       FromText("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  // One context for all of them: each MAC starts from a clean state.
  HmacSha1Context context;
  for (const MacVector& vector : vectors) {
    SCOPED_TRACE(vector.name);
    EXPECT_EQ(Mac(context, vector.message, vector.key), vector.mac);
  }
}

// A 64-byte key is used as it is, a 65-byte key is hashed first; both must give the RFC 2104
// value, as must the empty message and the empty key.
TEST(HmacSha1Test, KeysAroundTheBlockSizeAndEmptyInputsMatchOpenSsl) {
  HmacSha1Context context;
  const std::vector<Bytes> keys = {Bytes(),      Sequence(20), Sequence(63),
                                   Sequence(64), Sequence(65), Sequence(200)};
  const std::vector<Bytes> messages = {Bytes(), FromText("GET&https%3A%2F%2Fvimeo.com"),
                                       Sequence(64), Sequence(119)};
  for (const Bytes& key : keys) {
    for (const Bytes& message : messages) {
      SCOPED_TRACE(::testing::Message() << "key " << key.size() << " message " << message.size());
      EXPECT_EQ(Mac(context, message, key), OpenSslMac(message, key));
    }
  }
  EXPECT_EQ(Mac(context, Bytes(), Bytes()), "fbdb1d1b18aa6c08324b7d64b71fb76370690e1d");
  EXPECT_EQ(Mac(context, Bytes(), Sequence(64)), "60bf8c95c85cfa61279a2b9b079aa19d7fa5f31a");
  EXPECT_EQ(Mac(context, Bytes(), Sequence(65)), "36bed798c0cf823fda1c2a09a73733581a42fbb7");
}

// The working buffer holds the pad and 4032 message bytes; longer messages must neither overrun
// it (the sanitizer build watches) nor change the MAC.
TEST(HmacSha1Test, MessagesAroundAndBeyondTheWorkingBufferMatchOpenSsl) {
  HmacSha1Context context;
  const Bytes key = FromText("consumer-secret&token-secret");
  for (size_t length : {4031u, 4032u, 4033u, 4096u, 5000u, 70000u}) {
    SCOPED_TRACE(length);
    Bytes message = Sequence(length, 7);
    EXPECT_EQ(Mac(context, message, key), OpenSslMac(message, key));
  }
}

}  // namespace
}  // namespace onlineupload
