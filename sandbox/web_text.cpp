// web_text.cpp - the text forms the emulated services read and write: percent-encoding, form and
// query fields, URLs, HTML and JSON escaping.
#include "sandbox/web_text.h"

#include <charconv>

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

// Converts between raw bytes and the escaped forms of URLs, forms, HTML and JSON, and checks
// UTF-8. Form parsing cuts the text at its separators first and only then percent-decodes each
// piece, so an encoded & or = stays data. Input that a parser rejects gives an empty optional,
// never a partial result, while the escapers accept any bytes.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // The bounds checks turn a cut-off escape such as "%4" into -1, like a bad digit. For "%41"
      // the digits give 4 * 16 + 1 = 65, the letter A.
      const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) return std::nullopt;
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += plusIsSpace && c == '+' ? ' ' : c;
    }
  }
  return decoded;
}

std::string PercentEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text) {
    if (IsUnreserved(c)) {
      encoded += c;
    } else {
      // Where char is signed, a byte such as 0xE9 would be negative and index outside kHex;
      // unsigned, it gives 14 and 9, so %E9.
      const auto byte = static_cast<unsigned char>(c);
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::optional<FormFields> FormFields::Parse(std::string_view text) {
  FormFields form;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view field = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    // Skips the gaps that "a=1&&b=2" or a trailing & leaves, rather than failing on them.
    if (field.empty()) continue;
    const size_t equals = field.find('=');
    const auto name = PercentDecode(field.substr(0, equals), true);
    // A field without = counts as a name with an empty value; with several, the first one splits,
    // so "a=b=c" gives a and "b=c".
    const auto value = PercentDecode(
        equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1), true);
    if (!name || !value || name->empty()) return std::nullopt;
    form.fields.emplace_back(*name, *value);
  }
  return form;
}

const std::string* FormFields::Find(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    // Points into fields, so it holds only while this object lives and its fields stay unchanged.
    if (key == name) return &value;
  }
  return nullptr;
}

size_t FormFields::Count(std::string_view name) const {
  size_t count = 0;
  for (const auto& field : fields) count += field.first == name ? 1 : 0;
  return count;
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  const size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  parts.scheme = ToLowerAscii(url.substr(0, schemeEnd));
  if (parts.scheme != "http" && parts.scheme != "https") return std::nullopt;
  const std::string_view rest = url.substr(schemeEnd + 3);
  const size_t authorityEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authorityEnd);
  std::string_view target =
      authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
  const size_t colon = authority.find(':');
  parts.host = ToLowerAscii(authority.substr(0, colon));
  if (parts.host.empty()) return std::nullopt;
  parts.port = parts.scheme == "https" ? 443 : 80;
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Everything after the colon must be a number: an empty port, "80x" and 0 all fail. 70000 fits
    // in unsigned, so the upper bound stops it before the 16-bit cast could wrap it.
    if (error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
        value > 65535) {
      return std::nullopt;
    }
    parts.port = static_cast<uint16_t>(value);
  }
  target = target.substr(0, target.find('#'));
  // The fragment is already cut here, so a host followed directly by ?x=1#top yields /?x=1.
  parts.target =
      target.empty() || target.front() != '/' ? "/" + std::string(target) : std::string(target);
  return parts;
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

bool IsValidUtf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms, so
    // none of them may lead; 0 marks such a byte.
    const size_t length = lead < 0x80   ? 1
                          : lead < 0xC2 ? 0
                          : lead < 0xE0 ? 2
                          : lead < 0xF0 ? 3
                          : lead < 0xF5 ? 4
                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    // The shift leaves the lead's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    // E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length: the lowest code point that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::string JsonString(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (byte < 0x20) {
          json += "\\u00";
          json += kHex[byte >> 4];
          json += kHex[byte & 15];
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

}  // namespace onlineupload::sandbox
