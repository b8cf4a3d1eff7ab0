// escape_decoding.h - independent decoders the encoder targets check their round trips with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::fuzz {

inline int HexDigit(int c, bool upper, bool lower) {
  if (c >= '0' && c <= '9') return c - '0';
  if (upper && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (lower && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes every %XY of text into one unit; nullopt when a '%' does not start an escape with
// digits of the allowed case.
template <typename Char>
std::optional<std::basic_string<Char>> DecodeStrictEscapes(std::basic_string_view<Char> text,
                                                           bool upper, bool lower) {
  std::basic_string<Char> decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1], upper, lower);
    int low = HexDigit(text[i + 2], upper, lower);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<Char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Undoes the five XML entities; nullopt for an '&' that starts none of them.
inline std::optional<std::u16string> UnescapeXml(std::u16string_view text) {
  static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
      {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&apos;", u'\''}, {u"&quot;", u'"'}};
  std::u16string plain;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != u'&') {
      plain += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(i, entity.size()) == entity) {
        plain += character;
        i += entity.size();
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
  }
  return plain;
}

// The UTF-8 of text written by hand, a lone surrogate as U+FFFD.
inline std::string ExpectedUtf8(std::u16string_view text) {
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

}  // namespace onlineupload::fuzz
