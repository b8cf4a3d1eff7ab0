// rate_text.cpp - a transfer rate as written on the command line: "500k", "2M", "65536".
#include "rate_text.h"

#include <cctype>

#include "failure.h"

namespace cli {

// Splits the text into leading digits and an exact unit, then scales by 1024 or its square: "500k"
// gives 512000, while "5kb" is refused.
uint64_t ParseRate(const std::string& text) {
  if (text.empty()) return 0;
  size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  const std::string unit = text.substr(digits);
  uint64_t scale = 0;
  if (unit.empty() || unit == "B") scale = 1;
  if (unit == "k" || unit == "K") scale = 1024;
  if (unit == "m" || unit == "M") scale = 1024 * 1024;
  // Twelve digits at most keep stoull and the product in range: 10^12 times 2^20 is still below
  // 2^64.
  if (digits == 0 || digits > 12 || scale == 0)
    throw Failure("not a rate: " + text + " (write e.g. 500k or 2M)", kExitUsage);
  const uint64_t rate = std::stoull(text.substr(0, digits)) * scale;
  if (rate == 0) throw Failure("the rate must be above 0", kExitUsage);
  return rate;
}

}  // namespace cli
