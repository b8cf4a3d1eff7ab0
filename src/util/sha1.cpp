// sha1.cpp - streaming SHA-1 (FIPS 180-4) for the OAuth 1.0a request signatures.
#include "util/sha1.h"

#include <cstring>

namespace onlineupload {
namespace {

// Hashes a stream of bytes in 64-byte blocks into five 32-bit words. Update counts the bits, sends
// full blocks to Compress and keeps the remainder in pendingBlock; Final pads through Update
// itself and then writes the digest. bitCount also tells how many bytes are pending, so the count
// and the buffer must change together.
constexpr uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                       0xC3D2E1F0u};

// bits must be 1 to 31, because a shift by 32 is undefined; the calls here use 1, 5 and 30.
constexpr uint32_t RotateLeft(uint32_t value, int bits) {
  return (value << bits) | (value >> (32 - bits));
}

uint32_t LoadBigEndian(const uint8_t* bytes) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

// Round function and constant for round t.
uint32_t RoundMix(int t, uint32_t b, uint32_t c, uint32_t d, uint32_t& constant) {
  if (t < 20) {
    constant = 0x5A827999u;
    return (b & c) | (~b & d);
  }
  if (t < 40) {
    constant = 0x6ED9EBA1u;
    return b ^ c ^ d;
  }
  if (t < 60) {
    constant = 0x8F1BBCDCu;
    return (b & c) | (b & d) | (c & d);
  }
  constant = 0xCA62C1D6u;
  return b ^ c ^ d;
}

}  // namespace

Sha1Context::Sha1Context() : pendingBlock{}, digest{}, schedule{} { Reset(); }

// pendingBlock needs no clearing: with a zero count no byte is pending, and old content is
// overwritten before it is read.
void Sha1Context::Reset() {
  std::memcpy(hashState, kInitialState, sizeof hashState);
  bitCount[0] = 0;
  bitCount[1] = 0;
}

void Sha1Context::Compress(const uint8_t block[64]) {
  for (int i = 0; i < 16; ++i) schedule[i] = LoadBigEndian(block + 4 * i);
  uint32_t a = hashState[0], b = hashState[1], c = hashState[2], d = hashState[3], e = hashState[4];
  for (int t = 0; t < 80; ++t) {
    uint32_t word;
    if (t < 16) {
      word = schedule[t];
    } else {
      // Modulo 16 these offsets are t-3, t-8, t-14 and t-16. Round 16 reads words 13, 8, 2 and 0,
      // then overwrites word 0, which no later round needs.
      word = RotateLeft(schedule[(t + 13) & 15] ^ schedule[(t + 8) & 15] ^ schedule[(t + 2) & 15] ^
                            schedule[t & 15],
                        1);
      schedule[t & 15] = word;
    }
    uint32_t constant;
    uint32_t mix = RoundMix(t, b, c, d, constant);
    uint32_t next = RotateLeft(a, 5) + mix + e + constant + word;
    e = d;
    d = c;
    c = RotateLeft(b, 30);
    b = a;
    a = next;
  }
  hashState[0] += a;
  hashState[1] += b;
  hashState[2] += c;
  hashState[3] += d;
  hashState[4] += e;
}

Sha1UpdateSplit SplitSha1Update(uint32_t waiting, uint32_t length) {
  const uint64_t total = uint64_t{waiting} + length;
  if (total < 64) return {0, 0, length};
  // With 60 bytes waiting and 200 added, fill is 4, leaving 196: 3 blocks and a rest of 4.
  const uint64_t fill = 64 - uint64_t{waiting};
  const uint64_t afterFill = length - fill;
  return {static_cast<uint32_t>(fill), static_cast<uint32_t>(afterFill / 64),
          static_cast<uint32_t>(afterFill % 64)};
}

void Sha1Context::Update(const uint8_t* data, uint32_t length) {
  // Must be read before bitCount changes, since it is the old count that locates the free space in
  // pendingBlock.
  uint32_t waiting = (bitCount[0] >> 3) & 63;
  uint32_t addedBits = length << 3;
  bitCount[0] += addedBits;
  // An unsigned sum smaller than its addend has wrapped, so one is carried; the next line adds the
  // three bits that length << 3 dropped.
  if (bitCount[0] < addedBits) ++bitCount[1];
  bitCount[1] += length >> 29;
  const Sha1UpdateSplit split = SplitSha1Update(waiting, length);
  if (split.fill > 0) {
    std::memcpy(pendingBlock + waiting, data, split.fill);
    Compress(pendingBlock);
    data += split.fill;
    waiting = 0;
  }
  for (uint32_t block = 0; block < split.blocks; ++block, data += 64) Compress(data);
  if (split.rest > 0) std::memcpy(pendingBlock + waiting, data, split.rest);
}

void Sha1Context::Final() {
  // The message length is saved first, because the padding below also goes through Update and
  // raises bitCount.
  uint8_t countBytes[8];
  for (int i = 0; i < 8; ++i) {
    uint32_t word = bitCount[i < 4 ? 1 : 0];
    countBytes[i] = static_cast<uint8_t>(word >> ((3 - (i & 3)) * 8));
  }
  const uint8_t marker = 0x80;
  Update(&marker, 1);
  // Zeros run until 56 bytes of a block are filled, so the 8 count bytes complete it and trigger
  // the last Compress. A 3-byte message takes the marker and 52 zeros.
  const uint8_t zero = 0;
  while ((bitCount[0] & 511) != 448) Update(&zero, 1);
  Update(countBytes, 8);
  for (int i = 0; i < 20; ++i)
    digest[i] = static_cast<uint8_t>(hashState[i >> 2] >> ((3 - (i & 3)) * 8));
  // Leave nothing of the message behind but the digest: one compression over zeros also
  // overwrites the schedule.
  std::memset(pendingBlock, 0, sizeof pendingBlock);
  std::memset(hashState, 0, sizeof hashState);
  bitCount[0] = 0;
  bitCount[1] = 0;
  Compress(pendingBlock);
}

}  // namespace onlineupload
