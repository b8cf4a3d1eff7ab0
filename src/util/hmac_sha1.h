// hmac_sha1.h - HMAC-SHA1 (RFC 2104) with fixed working buffers, for OAuth 1.0a signatures.
#pragma once

#include <cstdint>
#include <memory>

#include "util/sha1.h"

namespace onlineupload {

// A SHA-1 context that computes MACs with its own Reset, Update and Final. The four working
// buffers are allocated on construction (std::bad_alloc when memory runs out).
class HmacSha1Context : public Sha1Context {
 public:
  static constexpr uint32_t kBufferSize = 4096;
  static constexpr uint32_t kBlockSize = 64;
  static constexpr uint32_t kDigestSize = 20;

  HmacSha1Context();
  ~HmacSha1Context();
  HmacSha1Context(const HmacSha1Context&) = delete;
  HmacSha1Context& operator=(const HmacSha1Context&) = delete;

  // Writes HMAC-SHA1(key, message) to output; any message and key length.
  void HmacSha1(const uint8_t* message, uint32_t messageLength, const uint8_t* key,
                uint32_t keyLength, uint8_t output[20]);

 private:
  void HashInner(const uint8_t* message, uint32_t messageLength);
  void HashOuter(uint8_t output[20]);

  uint8_t innerPad[kBlockSize];
  uint8_t outerPad[kBlockSize];
  std::unique_ptr<uint8_t[]> innerDigest;
  std::unique_ptr<uint8_t[]> keyBlock;
  std::unique_ptr<uint8_t[]> innerMessage;
  std::unique_ptr<uint8_t[]> outerMessage;
};

}  // namespace onlineupload
