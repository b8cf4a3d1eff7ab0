// calendar_digits.h - the pieces of reading a written date: fixed-width digits and the days a
// calendar date lies after 1970-01-01.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace onlineupload {

// The decimal number of exactly count digits at text[at]; nullopt when text is shorter or one of
// them is no digit.
std::optional<int64_t> FixedDigits(std::string_view text, size_t at, size_t count);

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar (month 1 to 12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);

}  // namespace onlineupload
