// text.h - XML escaping and the conversions between wide text, UTF-8 and the thread's code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace onlineupload {

// Replaces & < > ' " by their entities, ampersands first, so an existing "&amp;" becomes
// "&amp;amp;".
std::u16string EscapeXmlText(std::u16string_view text);

// UTF-8 conversions with U+FFFD for ill-formed input; 1 on success (an empty text included).
int32_t WideToUtf8(std::u16string_view wide, std::string& out);
int32_t Utf8ToWide(std::string_view utf8, std::u16string& out);

// Conversions with the thread's code page; unrepresentable characters become '?'.
std::string ToNarrow(std::u16string_view wide);
std::u16string ToWide(std::string_view narrow);

}  // namespace onlineupload
