// sha1_test.cpp - SHA-1 against the FIPS 180 / RFC 3174 vectors, streamed in pieces and whole.
#include "util/sha1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace onlineupload {
namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) (hex += kDigits[bytes[i] >> 4]) += kDigits[bytes[i] & 15];
  return hex;
}

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

std::string Sha1Hex(const std::string& message, size_t piece) {
  Sha1Context context;
  context.Reset();
  for (size_t at = 0; at < message.size(); at += piece) {
    size_t length = std::min(piece, message.size() - at);
    context.Update(Bytes(message) + at, static_cast<uint32_t>(length));
  }
  context.Final();
  return Hex(context.Digest(), 20);
}

struct Sha1Vector {
  const char* name;
  std::string message;
  const char* digest;
};

std::vector<Sha1Vector> PublishedVectors() {
  std::string rfc3174Test4;
  for (int i = 0; i < 80; ++i) rfc3174Test4 += "01234567";
  return {
      {"empty", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"two blocks (448 bits)", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {"896 bits",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "a49b2446a02c645bf419f995b67091253a04a259"},
      {"RFC 3174 test 4 (640 bytes)", rfc3174Test4, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
      {"one million 'a'", std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
}

TEST(Sha1Test, PublishedVectorsWholeAndInPiecesOfEverySize) {
  for (const Sha1Vector& vector : PublishedVectors()) {
    SCOPED_TRACE(vector.name);
    size_t whole = vector.message.empty() ? 1 : vector.message.size();
    EXPECT_EQ(Sha1Hex(vector.message, whole), vector.digest);
    // Pieces that split blocks at every offset, plus exact and odd multiples of a block.
    for (size_t piece : {1, 3, 55, 63, 64, 65, 128, 1000}) {
      if (vector.message.size() > 100000 && piece < 55) continue;  // keeps the run short
      SCOPED_TRACE(piece);
      EXPECT_EQ(Sha1Hex(vector.message, piece), vector.digest);
    }
  }
}

// Messages whose padding does or does not fit the last block.
TEST(Sha1Test, LengthsAroundTheBlockPadding) {
  const std::vector<std::pair<size_t, const char*>> cases = {
      {55, "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
      {56, "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
      {63, "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
      {64, "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
  };
  for (const auto& [length, digest] : cases) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Sha1Hex(std::string(length, 'a'), length), digest);
  }
}

// How an update splits into the bytes that complete the pending block, whole blocks and the rest,
// up to the largest length an update takes (no 4 GiB buffer needed to reach it).
TEST(Sha1Test, UpdateSplitHoldsUpToTheLargestLength) {
  struct Case {
    uint32_t waiting;
    uint32_t length;
    Sha1UpdateSplit split;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 0}},
      {5, 58, {0, 0, 58}},
      {5, 59, {59, 0, 0}},
      {0, 64, {64, 0, 0}},
      {63, 130, {1, 2, 1}},
      {0, 0xFFFFFFFFu, {64, 0x3FFFFFEu, 63}},
      {1, 0xFFFFFFFFu, {63, 0x3FFFFFFu, 0}},
      {63, 0xFFFFFFFFu, {1, 0x3FFFFFFu, 62}},
      {63, 0xFFFFFFC1u, {1, 0x3FFFFFFu, 0}},
      {10, 0xFFFFFFC0u, {54, 0x3FFFFFEu, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.waiting << " waiting, " << c.length << " added");
    const Sha1UpdateSplit split = SplitSha1Update(c.waiting, c.length);
    EXPECT_EQ(split.fill, c.split.fill);
    EXPECT_EQ(split.blocks, c.split.blocks);
    EXPECT_EQ(split.rest, c.split.rest);
    EXPECT_EQ(uint64_t{split.fill} + 64 * uint64_t{split.blocks} + split.rest, c.length);
  }
}

TEST(Sha1Test, ResetStartsAFreshMessageAfterFinal) {
  Sha1Context context;
  context.Reset();
  context.Update(Bytes("junk that must not leak"), 23);
  context.Final();
  context.Reset();
  context.Update(Bytes("abc"), 3);
  context.Final();
  EXPECT_EQ(Hex(context.Digest(), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

}  // namespace
}  // namespace onlineupload
