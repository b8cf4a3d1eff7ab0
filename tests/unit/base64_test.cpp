// base64_test.cpp - Base64 against RFC 4648, the 76-character line layout and the capacity rule.
#include "util/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace onlineupload {
namespace {

std::vector<uint8_t> Sequence(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  return bytes;
}

// Encodes with exactly the capacity the encoder demands.
std::string Encode(const uint8_t* input, size_t length) {
  int32_t capacity = static_cast<int32_t>(Base64RequiredLength(static_cast<uint32_t>(length)));
  std::string output(static_cast<size_t>(capacity), '#');
  int32_t written = capacity;
  EXPECT_EQ(EncodeBase64(input, static_cast<uint32_t>(length), output.data(), &written), 1);
  EXPECT_LE(written, capacity);
  output.resize(static_cast<size_t>(written));
  return output;
}

std::string Encode(const std::string& text) {
  return Encode(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Encode(const std::vector<uint8_t>& bytes) { return Encode(bytes.data(), bytes.size()); }

// The same bytes in one unbroken line, from OpenSSL.
std::string ReferenceText(const std::vector<uint8_t>& bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                               static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(length));
  return text;
}

TEST(Base64Test, Rfc4648Vectors) {
  const std::vector<std::pair<std::string, std::string>> vectors = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [input, encoded] : vectors) {
    SCOPED_TRACE(input);
    EXPECT_EQ(Encode(input), encoded);
  }
}

TEST(Base64Test, EveryAlphabetCharacterAppearsInItsPlace) {
  std::vector<uint8_t> bytes;
  // 48 bytes whose 64 six-bit groups count from 0 to 63.
  for (int group = 0; group < 64; group += 4) {
    uint32_t bits = (group << 18) | ((group + 1) << 12) | ((group + 2) << 6) | (group + 3);
    bytes.push_back(static_cast<uint8_t>(bits >> 16));
    bytes.push_back(static_cast<uint8_t>(bits >> 8));
    bytes.push_back(static_cast<uint8_t>(bits));
  }
  EXPECT_EQ(Encode(bytes), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

// Complete groups go in lines of 76 characters, each closed by CR LF; only the line end after the
// very last line is withdrawn, so a full last line keeps the one that closed it and the padded
// group follows it.
TEST(Base64Test, LinesOf76CharactersSeparatedByCrLf) {
  struct Layout {
    size_t length;
    std::vector<size_t> lineBreaksAfter;  // reference characters before each CR LF
  };
  const std::vector<Layout> layouts = {
      {56, {}},         {57, {76}},       {58, {76}},
      {59, {76}},       {60, {76}},       {113, {76}},
      {114, {76, 152}}, {115, {76, 152}}, {200, {76, 152, 228}},
  };
  for (const Layout& layout : layouts) {
    SCOPED_TRACE(layout.length);
    std::vector<uint8_t> bytes = Sequence(layout.length);
    std::string expected = ReferenceText(bytes);
    for (auto at = layout.lineBreaksAfter.rbegin(); at != layout.lineBreaksAfter.rend(); ++at)
      expected.insert(*at, "\r\n");
    EXPECT_EQ(Encode(bytes), expected);
  }
}

TEST(Base64Test, TwentyByteMacIsOneLineOf28CharactersWithOnePad) {
  std::vector<uint8_t> mac = Sequence(20);
  EXPECT_EQ(Base64RequiredLength(20), 30);
  char output[40];
  std::fill(std::begin(output), std::end(output), '#');
  int32_t length = 29;
  EXPECT_EQ(EncodeBase64(mac.data(), 20, output, &length), 0);
  EXPECT_EQ(length, 29);
  EXPECT_EQ(std::string(output, 40), std::string(40, '#')) << "a refusal writes nothing";

  length = 30;
  ASSERT_EQ(EncodeBase64(mac.data(), 20, output, &length), 1);
  ASSERT_EQ(length, 28);
  std::string text(output, 28);
  EXPECT_EQ(text, ReferenceText(mac));
  EXPECT_EQ(text.find('='), 27u);
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(output[28], '#') << "no terminator is written";
}

TEST(Base64Test, RequiredLengthReservesRoomForLineEnds) {
  const std::vector<std::pair<uint32_t, int64_t>> cases = {
      {0, 2}, {1, 6}, {3, 6}, {20, 30}, {56, 80}, {57, 80}, {58, 84}, {114, 158},
  };
  for (const auto& [length, required] : cases) {
    SCOPED_TRACE(length);
    EXPECT_EQ(Base64RequiredLength(length), required);
  }
  // The capacity rule holds for any length: one less than required is refused.
  std::vector<uint8_t> bytes = Sequence(58);
  std::string output(100, '#');
  int32_t capacity = 83;
  EXPECT_EQ(EncodeBase64(bytes.data(), 58, output.data(), &capacity), 0);
}

TEST(Base64Test, NullPointersAreRefused) {
  uint8_t input[3] = {1, 2, 3};
  char output[8];
  int32_t length = 8;
  EXPECT_EQ(EncodeBase64(nullptr, 3, output, &length), 0);
  EXPECT_EQ(EncodeBase64(input, 3, nullptr, &length), 0);
  EXPECT_EQ(EncodeBase64(input, 3, output, nullptr), 0);
  EXPECT_EQ(length, 8);
}

}  // namespace
}  // namespace onlineupload
