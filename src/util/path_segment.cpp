// path_segment.cpp - percent-encoding of a value that stands as one segment of a request path.
#include "util/path_segment.h"

#include "platform/codepage.h"

namespace onlineupload {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string EncodePathSegment(std::u16string_view text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  // "." and ".." would be removed with the segment before them, as dot segments are.
  const bool dotSegment = text == u"." || text == u"..";
  std::string encoded;
  for (unsigned char c : platform::ConvertWideToUtf8(text)) {
    if (IsUnreserved(c) && !dotSegment) {
      encoded += static_cast<char>(c);
      continue;
    }
    encoded += '%';
    encoded += kHexDigits[c >> 4];
    encoded += kHexDigits[c & 0x0F];
  }
  return encoded;
}

}  // namespace onlineupload
