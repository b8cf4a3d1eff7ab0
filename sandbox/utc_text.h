// utc_text.h - a point in time written as UTC text, for pages and answers.
#pragma once

#include <cstdint>
#include <string>

namespace onlineupload::sandbox {

// secondsSince1970 in UTC through strftime's format (at most 63 characters of result).
std::string UtcText(int64_t secondsSince1970, const char* format);

}  // namespace onlineupload::sandbox
