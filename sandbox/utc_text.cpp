// utc_text.cpp - a point in time written as UTC text, for pages and answers.
#include "sandbox/utc_text.h"

#include <ctime>

namespace onlineupload::sandbox {

std::string UtcText(int64_t secondsSince1970, const char* format) {
  const std::time_t when = static_cast<std::time_t>(secondsSince1970);
  std::tm parts{};
  gmtime_r(&when, &parts);
  char text[64];
  const size_t length = std::strftime(text, sizeof text, format, &parts);
  return std::string(text, length);
}

}  // namespace onlineupload::sandbox
