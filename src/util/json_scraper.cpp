// json_scraper.cpp - reads one value out of a JSON answer by plain text search, without parsing.
#include "util/json_scraper.h"

#include <limits>

#include "util/narrow_search.h"

namespace onlineupload {
namespace {

// Cuts single values out of JSON text by finding the key with its punctuation and reading up to
// the next delimiter. The four public forms differ in that punctuation and in the result type;
// they pass it to ScrapeString or ScrapeNumber, which both take their start from ValueStart.
// Nesting is not tracked and no state is kept between calls.
constexpr int32_t kFound = 1;
constexpr int32_t kNotFound = 0;
constexpr size_t kNone = std::string_view::npos;

// Where the value behind the key's pattern starts, or kNone.
size_t ValueStart(std::string_view json, std::string_view key, std::string_view layout) {
  std::string pattern(key);
  pattern += layout;
  size_t found = FindNarrow(json, pattern);
  if (found == kNone) return kNone;
  size_t start = found + pattern.size();
  return start > json.size() ? kNone : start;
}

int32_t ScrapeString(std::string_view json, std::string_view key, std::string_view layout,
                     std::string& out) {
  size_t start = ValueStart(json, key, layout);
  if (start == kNone) return kNotFound;
  // For {"id":"x7"} and key id, the pattern is found at 2 and is 5 long, so the value starts at 7,
  // the quote is at 9 and out becomes x7. An empty value still counts as found.
  size_t quote = FindNarrow(json, "\"", start);
  if (quote == kNone) return kNotFound;
  out.assign(json.substr(start, quote - start));
  return kFound;
}

int32_t ScrapeNumber(std::string_view json, std::string_view key, std::string_view layout,
                     int32_t& out) {
  size_t start = ValueStart(json, key, layout);
  if (start == kNone) return kNotFound;
  size_t comma = FindNarrow(json, ",", start);
  size_t brace = FindNarrow(json, "}", start);
  // kNone is the largest size_t, so a missing delimiter loses to one that exists, and end is kNone
  // only when both are missing.
  size_t end = comma < brace ? comma : brace;
  if (end == kNone) return kNotFound;
  // A value without leading digits, such as null, gives 0 and still counts as found.
  out = ParseDecimalClamped(json.substr(start, end - start));
  return kFound;
}

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int32_t ParseDecimalClamped(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulate the magnitude, saturating just beyond the 32-bit range.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Clamping after each digit keeps the next multiplication far inside 64 bits. The limit is
    // 2147483648, so the lowest 32-bit value stays exact, while the same positive magnitude is
    // lowered to 2147483647 below.
    if (magnitude > kLimit) magnitude = kLimit;
  }
  int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

int32_t ScrapeJsonString(std::string_view json, std::string_view key, std::string& out) {
  return ScrapeString(json, key, "\":\"", out);
}

int32_t ScrapeJsonStringSpaced(std::string_view json, std::string_view key, std::string& out) {
  return ScrapeString(json, key, "\" : \"", out);
}

int32_t ScrapeJsonNumber(std::string_view json, std::string_view key, int32_t& out) {
  return ScrapeNumber(json, key, "\":", out);
}

int32_t ScrapeJsonNumberSpaced(std::string_view json, std::string_view key, int32_t& out) {
  return ScrapeNumber(json, key, "\": ", out);
}

}  // namespace onlineupload
