// unreserved_encoding.cpp - percent-encoding that keeps only the unreserved characters of URIs.
#include "util/unreserved_encoding.h"

#include "platform/codepage.h"

namespace onlineupload {
namespace {

// Percent-encodes bytes for use in URIs. EncodeUnreservedUtf8 converts wide text and hands it to
// EncodeUnreservedBytes, which escapes what IsUnreserved rejects; EncodeEveryByte skips that test.
// '%' is itself escaped, so encoding a text twice changes it again.
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void AppendEscape(std::string& out, unsigned char c) {
  out += '%';
  out += kHexDigits[c >> 4];
  out += kHexDigits[c & 0x0F];
}

}  // namespace

std::string EncodeUnreservedBytes(std::string_view bytes) {
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  // The unsigned type matters: a negative char would give a negative table index in AppendEscape.
  // Byte 0xC3 becomes %C3.
  for (unsigned char c : bytes) {
    if (IsUnreserved(c)) {
      encoded += static_cast<char>(c);
    } else {
      AppendEscape(encoded, c);
    }
  }
  return encoded;
}

std::string EncodeUnreservedUtf8(std::u16string_view text) {
  return EncodeUnreservedBytes(platform::ConvertWideToUtf8(text));
}

std::string EncodeEveryByte(std::string_view bytes) {
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) AppendEscape(encoded, c);
  return encoded;
}

}  // namespace onlineupload
