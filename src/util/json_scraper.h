// json_scraper.h - reads one value out of a JSON answer by plain text search, without parsing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace onlineupload {

// Each form looks for the first occurrence of the key followed by its layout, anywhere in the
// text (the pattern does not begin with a quote, so "id" also matches the end of "video_id"):
//   ScrapeJsonString        key":"      the raw bytes up to the next double quote
//   ScrapeJsonStringSpaced  key" : "    likewise
//   ScrapeJsonNumber        key":       a decimal number up to the nearer of ',' and '}'
//   ScrapeJsonNumberSpaced  key":       likewise, with one space after the colon
// Escapes are not decoded. Returns 1 and sets out, or 0 leaving out untouched.
int32_t ScrapeJsonString(std::string_view json, std::string_view key, std::string& out);
int32_t ScrapeJsonStringSpaced(std::string_view json, std::string_view key, std::string& out);
int32_t ScrapeJsonNumber(std::string_view json, std::string_view key, int32_t& out);
int32_t ScrapeJsonNumberSpaced(std::string_view json, std::string_view key, int32_t& out);

// Reads text as the C library's strtol in base 10 does (leading white space, optional sign,
// digits up to the first other character, 0 without digits), clamped to the 32-bit range.
int32_t ParseDecimalClamped(std::string_view text);

}  // namespace onlineupload
