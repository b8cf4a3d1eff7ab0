// sha1.h - streaming SHA-1 (FIPS 180-4) for the OAuth 1.0a request signatures.
#pragma once

#include <cstdint>

namespace onlineupload {

// How one update of length bytes lands on a context that has waiting bytes (0-63) pending: fill
// bytes complete the pending block (0 when it stays incomplete), then whole 64-byte blocks come
// straight from the data, and rest bytes are left pending. Computed in 64 bits, so that
// fill + 64 * blocks + rest == length for every length up to 2^32 - 1.
struct Sha1UpdateSplit {
  uint32_t fill;
  uint32_t blocks;
  uint32_t rest;
};
Sha1UpdateSplit SplitSha1Update(uint32_t waiting, uint32_t length);

// Reset, any number of Update calls, Final; then Digest holds the 20-byte result and the rest of
// the state is wiped. Reset again before hashing another message.
class Sha1Context {
 public:
  Sha1Context();

  void Reset();
  void Update(const uint8_t* data, uint32_t length);
  void Final();
  const uint8_t* Digest() const { return digest; }

 private:
  void Compress(const uint8_t block[64]);

  uint32_t hashState[5];
  uint32_t bitCount[2];  // low word first
  uint8_t pendingBlock[64];
  uint8_t digest[20];
  uint32_t schedule[16];  // the 80-word expansion is computed in place, modulo 16
};

}  // namespace onlineupload
