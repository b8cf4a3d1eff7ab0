// hmac_sha1.cpp - HMAC-SHA1 (RFC 2104) with fixed working buffers, for OAuth 1.0a signatures.
#include "util/hmac_sha1.h"

#include <cstring>

namespace onlineupload {

HmacSha1Context::HmacSha1Context()
    : innerPad{},
      outerPad{},
      innerDigest(std::make_unique<uint8_t[]>(kBufferSize)),
      keyBlock(std::make_unique<uint8_t[]>(kBufferSize)),
      innerMessage(std::make_unique<uint8_t[]>(kBufferSize)),
      outerMessage(std::make_unique<uint8_t[]>(kBufferSize)) {}

HmacSha1Context::~HmacSha1Context() { Reset(); }

void HmacSha1Context::HmacSha1(const uint8_t* message, uint32_t messageLength, const uint8_t* key,
                               uint32_t keyLength, uint8_t output[20]) {
  std::memset(keyBlock.get(), 0, kBlockSize);
  std::memset(innerPad, 0x36, kBlockSize);
  std::memset(outerPad, 0x5C, kBlockSize);
  if (keyLength > kBlockSize) {
    Reset();
    Update(key, keyLength);
    Final();
    std::memcpy(keyBlock.get(), Digest(), kDigestSize);
  } else if (keyLength > 0) {
    std::memcpy(keyBlock.get(), key, keyLength);
  }
  for (uint32_t i = 0; i < kBlockSize; ++i) innerPad[i] ^= keyBlock[i];
  HashInner(message, messageLength);
  for (uint32_t i = 0; i < kBlockSize; ++i) outerPad[i] ^= keyBlock[i];
  HashOuter(output);
}

// The padded key and the message are hashed as one run of bytes. A message too long for
// innerMessage is fed after the pad in a second Update, which yields the same hash.
void HmacSha1Context::HashInner(const uint8_t* message, uint32_t messageLength) {
  std::memcpy(innerMessage.get(), innerPad, kBlockSize);
  Reset();
  if (messageLength <= kBufferSize - kBlockSize) {
    if (messageLength > 0) std::memcpy(innerMessage.get() + kBlockSize, message, messageLength);
    Update(innerMessage.get(), kBlockSize + messageLength);
  } else {
    Update(innerMessage.get(), kBlockSize);
    Update(message, messageLength);
  }
  Final();
  std::memcpy(innerDigest.get(), Digest(), kDigestSize);
}

void HmacSha1Context::HashOuter(uint8_t output[20]) {
  std::memcpy(outerMessage.get(), outerPad, kBlockSize);
  std::memcpy(outerMessage.get() + kBlockSize, innerDigest.get(), kDigestSize);
  Reset();
  Update(outerMessage.get(), kBlockSize + kDigestSize);
  Final();
  std::memcpy(output, Digest(), kDigestSize);
}

}  // namespace onlineupload
