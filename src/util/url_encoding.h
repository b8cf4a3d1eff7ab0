// url_encoding.h - percent-encoding of URL and form values, and percent-decoding of redirects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace onlineupload {

// Replaces each of % ! * ' ( ) ; : @ & = + $ , / ? # [ ] by '%' and two upper-case hex digits;
// everything else (letters, digits, space, - . _ ~ " < > and non-ASCII) stays. The narrow
// variant steps over multibyte characters of the thread's code page whole.
std::string EncodeReservedCharacters(std::string_view text);
std::u16string EncodeReservedCharacters(std::u16string_view text);

// The longest encoding EncodeUtf8Url accepts; its output buffer holds this plus the terminator.
inline constexpr int32_t kEncodeUtf8UrlMaxLength = 4094;

// Encodes text as UTF-8 and writes every byte outside ! ' ( ) * - . / 0-9 : A-Z _ a-z ~ as '%'
// and two lower-case hex digits ('%' itself becomes "%25") into output, which must hold 4095
// characters. Returns 1, or 0 with output untouched when the encoding is longer than 4094
// characters. *length (if given) receives the full encoded length plus 1, also on failure; an
// empty text gives an empty output and length 1. Throws std::invalid_argument when text or
// output is null.
int32_t EncodeUtf8Url(const char16_t* text, char16_t* output, int32_t* length);

// The same encoding without the length limit.
std::u16string EncodeUtf8UrlWhole(std::u16string_view text);

// Decodes %XY escapes (X, Y in 0-9 a-f A-F) in one pass from left to right, each escape once: the
// text a decoded escape gives is never decoded again ("%2541" gives "%41"). Each escaped byte is
// widened on its own with the thread's code page, byte 0 disappears, and an incomplete escape
// stays as it is.
std::u16string PercentDecode(std::u16string_view text);

// The same single pass over narrow text, each escape giving its byte. A zero byte stays, so a
// check for line breaks and zero bytes made after decoding still finds it.
std::string PercentDecodeBytes(std::string_view text);

// The form-decoded value ("+" a space, then the escapes as PercentDecodeBytes reads them) of the
// first parameter called name in a query such as "a=1&b=2", names compared as they stand; empty
// for a parameter without "=", nothing when the query has none.
std::optional<std::string> FormQueryValue(std::string_view query, std::string_view name);

}  // namespace onlineupload
