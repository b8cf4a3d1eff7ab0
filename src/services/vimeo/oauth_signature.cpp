// oauth_signature.cpp - OAuth 1.0a timestamps, nonces and HMAC-SHA1 signatures.
#include "services/vimeo/oauth_signature.h"

#include <atomic>
#include <random>

#include "platform/clock.h"
#include "util/base64.h"
#include "util/hmac_sha1.h"
#include "util/md5_hex.h"
#include "util/url_encoding.h"

namespace onlineupload::vimeo {
namespace {

// Supplies the parts of an OAuth 1.0a request that change from one to the next: timestamp, nonce
// and signature. A nonce is cut from the MD5 of the time and a process-wide atomic counter, the
// one piece of state shared between calls.
constexpr size_t kNonceLength = 11;
constexpr int32_t kSignatureCapacity = 4095;

int32_t RandomCounterStart() {
  std::random_device source;
  return static_cast<int32_t>(source());
}

std::atomic<int32_t>& NonceCounter() {
  // Initialised once, on first use, even when several threads arrive together.
  static std::atomic<int32_t> counter{RandomCounterStart()};
  return counter;
}

}  // namespace

std::string MakeTimestamp() { return std::to_string(platform::UnixSeconds()); }

std::string NonceFromCounter(std::string_view timestamp, int32_t counter) {
  const std::string digest = Md5Hex(std::string(timestamp) + std::to_string(counter));
  // Keeps the subtraction below from wrapping around on a short digest. The usual 32 digits are
  // cut from position 21.
  if (digest.size() <= kNonceLength) return digest;
  return digest.substr(digest.size() - kNonceLength);
}

std::string MakeNonce() {
  const std::string timestamp = MakeTimestamp();
  // fetch_add hands each caller its own number, so two nonces made within one second hash
  // different text.
  return NonceFromCounter(timestamp, NonceCounter().fetch_add(1));
}

void SetNonceCounter(int32_t value) { NonceCounter().store(value); }

std::string SignHmacSha1(std::string_view base, std::string_view key) {
  uint8_t mac[HmacSha1Context::kDigestSize];
  HmacSha1Context context;
  context.HmacSha1(reinterpret_cast<const uint8_t*>(base.data()),
                   static_cast<uint32_t>(base.size()), reinterpret_cast<const uint8_t*>(key.data()),
                   static_cast<uint32_t>(key.size()), mac);
  char encoded[kSignatureCapacity + 1];
  int32_t length = kSignatureCapacity;
  // length goes in as the capacity and comes back as the size used. If encoding fails the
  // signature is empty, and the unset buffer is not read.
  if (!EncodeBase64(mac, sizeof mac, encoded, &length)) length = 0;
  return EncodeReservedCharacters(std::string_view(encoded, static_cast<size_t>(length)));
}

}  // namespace onlineupload::vimeo
