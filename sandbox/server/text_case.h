// text_case.h - ASCII case folding for header names, host names and tokens.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::sandbox {

std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace onlineupload::sandbox
