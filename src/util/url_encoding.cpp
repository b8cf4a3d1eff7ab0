// url_encoding.cpp - percent-encoding of URL and form values, and percent-decoding of redirects.
#include "util/url_encoding.h"

#include <array>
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

// The wide text of each escaped byte, widened on its own with the thread's code page once per
// byte value and decoding.
class ByteWidener {
 public:
  const std::u16string& operator()(unsigned char byte) {
    if (!known[byte]) {
      widened[byte] = platform::ConvertNarrowToWide(std::string(1, static_cast<char>(byte)));
      known[byte] = true;
    }
    return widened[byte];
  }

 private:
  std::array<std::u16string, 256> widened;
  std::array<bool, 256> known{};
};

// One pass from left to right: each %XY escape (X, Y in 0-9 a-f A-F) goes to onByte with its
// value, every other character (an incomplete escape's too) to onOther.
template <typename Char, typename OnByte, typename OnOther>
void ScanEscapes(std::basic_string_view<Char> text, OnByte onByte, OnOther onOther) {
  size_t i = 0;
  while (i < text.size()) {
    const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      onOther(text[i++]);
      continue;
    }
    onByte(static_cast<unsigned char>(high * 16 + low));
    i += 3;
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
  ByteWidener widen;
  std::u16string decoded;
  decoded.reserve(text.size());
  ScanEscapes(
      text,
      [&](unsigned char byte) {
        if (byte != 0) decoded += widen(byte);
      },
      [&](char16_t c) { decoded += c; });
  return decoded;
}

std::string PercentDecodeBytes(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  ScanEscapes(
      text, [&](unsigned char byte) { decoded += static_cast<char>(byte); },
      [&](char c) { decoded += c; });
  return decoded;
}

std::optional<std::string> FormQueryValue(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    const size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name) {
      std::string value(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
      for (char& c : value) c = c == '+' ? ' ' : c;
      return PercentDecodeBytes(value);
    }
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace onlineupload
