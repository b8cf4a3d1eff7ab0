// base64.cpp - Base64 (RFC 4648, standard alphabet) in lines of 76 characters, for signatures.
#include "util/base64.h"

namespace onlineupload {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kGroupsPerLine = 19;  // 76 characters

char* EncodeGroup(const uint8_t* bytes, char* out) {
  uint32_t bits =
      (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) | bytes[2];
  for (int shift = 18; shift >= 0; shift -= 6) *out++ = kAlphabet[(bits >> shift) & 63];
  return out;
}

// The 1 or 2 bytes left over after the complete groups, zero-padded, then '='.
char* EncodeTail(const uint8_t* bytes, uint32_t count, char* out) {
  uint8_t group[3] = {bytes[0], count > 1 ? bytes[1] : uint8_t{0}, 0};
  char encoded[4];
  EncodeGroup(group, encoded);
  for (uint32_t i = 0; i < 4; ++i) *out++ = i <= count ? encoded[i] : '=';
  return out;
}

}  // namespace

int64_t Base64RequiredLength(uint32_t length) {
  int64_t n = length;
  int64_t r = 4 * n / 3 + n % 3;
  return 4 * ((n + 2) / 3) + 2 * (r / 76 + 1);
}

int32_t EncodeBase64(const uint8_t* input, uint32_t length, char* output, int32_t* outputLength) {
  if (input == nullptr || output == nullptr || outputLength == nullptr) return 0;
  if (*outputLength < Base64RequiredLength(length)) return 0;
  uint32_t groups = length / 3;
  char* out = output;
  // Every line is closed by CR LF, including a last line that holds no group at all.
  for (uint32_t lineStart = 0; lineStart <= groups; lineStart += kGroupsPerLine) {
    uint32_t lineEnd = lineStart + kGroupsPerLine;
    if (lineEnd > groups) lineEnd = groups;
    for (uint32_t group = lineStart; group < lineEnd; ++group)
      out = EncodeGroup(input + 3 * group, out);
    *out++ = '\r';
    *out++ = '\n';
  }
  // Withdraw the line end that closed the last line.
  out -= 2;
  uint32_t rest = length % 3;
  if (rest != 0) out = EncodeTail(input + 3 * groups, rest, out);
  *outputLength = static_cast<int32_t>(out - output);
  return 1;
}

}  // namespace onlineupload
