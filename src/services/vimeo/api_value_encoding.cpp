// api_value_encoding.cpp - how Vimeo API values and OAuth header values are percent-encoded.
#include "services/vimeo/api_value_encoding.h"

#include "platform/codepage.h"

namespace onlineupload::vimeo {
namespace {

bool IsUnreserved(unsigned char b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
         b == '.' || b == '_' || b == '~';
}

}  // namespace

std::string EncodeApiBytes(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(bytes.size() * 3);
  for (unsigned char b : bytes) {
    if (IsUnreserved(b)) {
      encoded += static_cast<char>(b);
      continue;
    }
    encoded += '%';
    encoded += kDigits[b >> 4];
    encoded += kDigits[b & 15];
  }
  return encoded;
}

std::string EncodeApiValue(std::u16string_view text) {
  return EncodeApiBytes(platform::ConvertWideToUtf8(text));
}

}  // namespace onlineupload::vimeo
