// wide_text.h - UTF-8 and the library's UTF-16 text, converted both ways.
#pragma once

#include <onlineupload/onlineupload.h>

#include <string>
#include <string_view>

namespace cli {

using WideText = std::basic_string<OU_WCHAR>;

WideText ToWide(std::string_view utf8);    // invalid bytes become U+FFFD
std::string ToUtf8(const OU_WCHAR* wide);  // null gives empty text
std::string ToUtf8(const WideText& wide);

}  // namespace cli
