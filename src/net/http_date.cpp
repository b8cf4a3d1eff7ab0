// http_date.cpp - the time an HTTP date names (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT").
#include "net/http_date.h"

#include <array>

#include "net/calendar_digits.h"

namespace onlineupload {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  int month = 0;
  while (month < 12 && kMonths[month] != text.substr(8, 3)) ++month;
  const std::optional<int64_t> day = FixedDigits(text, 5, 2);
  const std::optional<int64_t> year = FixedDigits(text, 12, 4);
  const std::optional<int64_t> hour = FixedDigits(text, 17, 2);
  const std::optional<int64_t> minute = FixedDigits(text, 20, 2);
  const std::optional<int64_t> second = FixedDigits(text, 23, 2);
  if (month == 12 || !day || !year || !hour || !minute || !second || *day < 1 || *day > 31 ||
      *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  return DaysFromCivil(*year, month + 1, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace onlineupload
