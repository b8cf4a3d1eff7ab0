// request_target.cpp - the path and query of a request as they go on the request line.
#include "net/request_target.h"

namespace onlineupload {
namespace {

constexpr std::string_view kNotAllowed = " \"<>\\^`{|}";
constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool StartsEscape(std::string_view text, size_t at) {
  return at + 2 < text.size() && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2]);
}

void AppendEscape(std::string& out, unsigned char byte) {
  out += '%';
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

}  // namespace

std::string EncodeRequestTarget(std::string_view target) {
  std::string encoded;
  encoded.reserve(target.size());
  for (size_t i = 0; i < target.size(); ++i) {
    const auto byte = static_cast<unsigned char>(target[i]);
    const bool escapeNeeded = byte >= 0x80 ||
                              kNotAllowed.find(target[i]) != std::string_view::npos ||
                              (target[i] == '%' && !StartsEscape(target, i));
    if (escapeNeeded) {
      AppendEscape(encoded, byte);
    } else {
      encoded += target[i];
    }
  }
  return encoded;
}

}  // namespace onlineupload
