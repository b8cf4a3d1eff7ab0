// url_encoding.cpp - percent-encoding of URL and form values, and percent-decoding of redirects.
#include "util/url_encoding.h"

#include <stdexcept>
#include <string_view>

#include "platform/codepage.h"

namespace onlineupload {
namespace {

struct ReservedCharacter {
  char16_t character;
  const char* escape;
};

// The characters that OAuth and the services' query strings treat as reserved.
constexpr ReservedCharacter kReserved[] = {
    {u'%', "%25"}, {u'!', "%21"}, {u'*', "%2A"}, {u'\'', "%27"}, {u'(', "%28"},
    {u')', "%29"}, {u';', "%3B"}, {u':', "%3A"}, {u'@', "%40"},  {u'&', "%26"},
    {u'=', "%3D"}, {u'+', "%2B"}, {u'$', "%24"}, {u',', "%2C"},  {u'/', "%2F"},
    {u'?', "%3F"}, {u'#', "%23"}, {u'[', "%5B"}, {u']', "%5D"},
};

// The escape for a reserved character, or nullptr when c is not reserved.
const char* ReservedEscape(char16_t c) {
  for (const ReservedCharacter& reserved : kReserved) {
    if (reserved.character == c) return reserved.escape;
  }
  return nullptr;
}

// Unreserved in a URL, plus the sub-delimiters the services accept unencoded in form values.
bool IsUrlSafeByte(unsigned char b) {
  if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
  return std::string_view("!'()*-./:_~").find(static_cast<char>(b)) != std::string_view::npos;
}

std::string EncodeUtf8Bytes(std::string_view utf8) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string encoded;
  encoded.reserve(utf8.size() * 3);
  for (unsigned char b : utf8) {
    if (IsUrlSafeByte(b)) {
      encoded += static_cast<char>(b);
    } else {
      encoded += '%';
      encoded += kDigits[b >> 4];
      encoded += kDigits[b & 15];
    }
  }
  return encoded;
}

std::u16string AsciiToWide(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::string EncodeReservedCharacters(std::string_view text) {
  std::string encoded;
  encoded.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[pos]);
    size_t length = byte < 0x80 ? 1 : platform::NarrowCharLength(text, pos);
    const char* escape = length == 1 ? ReservedEscape(byte) : nullptr;
    if (escape != nullptr)
      encoded += escape;
    else
      encoded.append(text.substr(pos, length));
    pos += length;
  }
  return encoded;
}

std::u16string EncodeReservedCharacters(std::u16string_view text) {
  std::u16string encoded;
  encoded.reserve(text.size());
  for (char16_t c : text) {
    const char* escape = ReservedEscape(c);
    if (escape != nullptr)
      encoded += AsciiToWide(escape);
    else
      encoded += c;
  }
  return encoded;
}

int32_t EncodeUtf8Url(const char16_t* text, char16_t* output, int32_t* length) {
  if (text == nullptr) throw std::invalid_argument("EncodeUtf8Url: text is null");
  if (output == nullptr) throw std::invalid_argument("EncodeUtf8Url: output is null");
  std::u16string_view input(text);
  std::string encoded;
  if (!input.empty()) {
    std::string utf8 = platform::ConvertWideToUtf8(input);
    if (utf8.empty()) return 0;
    encoded = EncodeUtf8Bytes(utf8);
  }
  if (length != nullptr) *length = static_cast<int32_t>(encoded.size() + 1);
  if (encoded.size() > static_cast<size_t>(kEncodeUtf8UrlMaxLength)) return 0;
  for (size_t i = 0; i < encoded.size(); ++i) output[i] = static_cast<char16_t>(encoded[i]);
  output[encoded.size()] = u'\0';
  return 1;
}

std::u16string EncodeUtf8UrlWhole(std::u16string_view text) {
  return AsciiToWide(EncodeUtf8Bytes(platform::ConvertWideToUtf8(text)));
}

std::u16string PercentDecode(std::u16string_view text) {
  std::u16string decoded(text);
  for (size_t i = 0; i + 2 < decoded.size(); ++i) {
    if (decoded[i] != u'%') continue;
    int high = HexValue(decoded[i + 1]);
    int low = HexValue(decoded[i + 2]);
    if (high < 0 || low < 0) continue;
    char byte = static_cast<char>(high * 16 + low);
    std::u16string replacement =
        byte == '\0' ? std::u16string() : platform::ConvertNarrowToWide(std::string(1, byte));
    std::u16string escape = decoded.substr(i, 3);
    ReplaceAll(decoded, escape, replacement);
  }
  return decoded;
}

}  // namespace onlineupload
