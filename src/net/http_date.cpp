// http_date.cpp - the time an HTTP date names (IMF-fixdate, "Sun, 06 Nov 1994 08:49:37 GMT").
#include "net/http_date.h"

#include <array>

namespace onlineupload {
namespace {

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The digits of text from at, count of them; nullopt when one is not a digit.
std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

std::optional<int64_t> ParseHttpDate(std::string_view text) {
  // "Sun, 06 Nov 1994 08:49:37 GMT": 29 characters at fixed places.
  if (text.size() != 29 || text.substr(3, 2) != ", " || text[7] != ' ' || text[11] != ' ' ||
      text[16] != ' ' || text[19] != ':' || text[22] != ':' || text.substr(25) != " GMT")
    return std::nullopt;
  int month = 0;
  while (month < 12 && kMonths[month] != text.substr(8, 3)) ++month;
  const std::optional<int> day = Digits(text, 5, 2);
  const std::optional<int> year = Digits(text, 12, 4);
  const std::optional<int> hour = Digits(text, 17, 2);
  const std::optional<int> minute = Digits(text, 20, 2);
  const std::optional<int> second = Digits(text, 23, 2);
  if (month == 12 || !day || !year || !hour || !minute || !second || *day < 1 || *day > 31 ||
      *hour > 23 || *minute > 59 || *second > 60)
    return std::nullopt;
  return DaysFromCivil(*year, month + 1, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

}  // namespace onlineupload
