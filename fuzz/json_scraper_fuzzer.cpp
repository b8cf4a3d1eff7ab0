// json_scraper_fuzzer.cpp - the four JSON value scrapers against a plain search, in the C and a
// UTF-8 locale. Input: key, NUL, answer text.
#include <locale.h>

#include <climits>
#include <clocale>
#include <cstdlib>

#include "fuzz_input.h"
#include "util/json_scraper.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// Holds the scrapers to a simple model: find the key plus a fixed layout, then take the text up to
// a terminator. Each input is split into key and answer text, and every scrape starts from a
// marker value, so a failed call that still wrote its output is noticed. The checks run first in
// the C locale, where the model is exact, and then in UTF-8, where they are looser. The UTF-8 pass
// needs the locale object that the initializer creates.
constexpr std::string_view kUntouched = "\x01untouched";
constexpr int32_t kUntouchedNumber = 0x5eed;

// What the C library's strtol reads, clamped to 32 bits: the oracle for the numeric forms.
int32_t StrtolClamped(std::string_view text) {
  // strtol needs a terminated string and a view has no terminator, hence the copy. A NUL inside
  // the text ends the number early.
  std::string copy(text);
  long value = std::strtol(copy.c_str(), nullptr, 10);
  // Where long is wider than 32 bits, "4294967296" gets past strtol intact and is cut to INT32_MAX
  // here; longer numbers have already saturated at the limits of long.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// With single-byte characters the scrapers are exactly a plain search.
void CheckString(int32_t found, const std::string& out, std::string_view json, std::string_view key,
                 std::string_view layout, bool singleByte) {
  // The pattern does not include the quote that opens the key: key id with layout ":" gives id":",
  // which also matches behind a longer key ending in id.
  std::string pattern = std::string(key) + std::string(layout);
  if (!found) {
    Check(out == kUntouched, "a string scrape that fails leaves its output untouched");
    if (singleByte) {
      size_t at = json.find(pattern);
      Check(at == std::string_view::npos ||
                json.find('"', at + pattern.size()) == std::string_view::npos,
            "a string scrape fails only without the pattern or a closing quote");
    }
    return;
  }
  Check(out.find('"') == std::string::npos, "a scraped string holds no quote");
  size_t at = json.find(pattern);
  Check(at != std::string_view::npos, "a scraped string follows its pattern");
  // For key id and answer "id":"ab", the pattern is found at 1 and is 5 long, so the value starts
  // at 6, the next quote is at 8 and the result must be ab. In the UTF-8 pass the match need not
  // be the first one.
  if (singleByte) {
    size_t start = at + pattern.size();
    Check(out == json.substr(start, json.find('"', start) - start),
          "a scraped string is the text up to the first quote behind the first pattern");
  } else {
    Check(json.find(pattern + out + '"') != std::string_view::npos,
          "a scraped string stands between its pattern and a quote");
  }
}

void CheckNumber(int32_t found, int32_t out, std::string_view json, std::string_view key,
                 std::string_view layout, bool singleByte) {
  if (!found) {
    Check(out == kUntouchedNumber, "a numeric scrape that fails leaves its output untouched");
    return;
  }
  std::string pattern = std::string(key) + std::string(layout);
  size_t at = json.find(pattern);
  Check(at != std::string_view::npos, "a scraped number follows its pattern");
  if (!singleByte) return;
  size_t start = at + pattern.size();
  // npos is the largest size_t, so the minimum picks whichever terminator exists and is npos only
  // when both are missing.
  size_t end = std::min(json.find(',', start), json.find('}', start));
  Check(end != std::string_view::npos, "a scraped number ends at ',' or '}'");
  std::string_view text = json.substr(start, end - start);
  Check(out == StrtolClamped(text), "a scraped number reads as strtol reads it");
}

void ScrapeAll(std::string_view json, std::string_view key, bool singleByte) {
  std::string out(kUntouched);
  // CheckString takes out by reference, so it sees what the scrape left there. The marker has to
  // be put back before the next scrape, or a leftover value would look like a write.
  CheckString(ScrapeJsonString(json, key, out), out, json, key, "\":\"", singleByte);
  out = kUntouched;
  CheckString(ScrapeJsonStringSpaced(json, key, out), out, json, key, "\" : \"", singleByte);
  int32_t number = kUntouchedNumber;
  CheckNumber(ScrapeJsonNumber(json, key, number), number, json, key, "\":", singleByte);
  number = kUntouchedNumber;
  CheckNumber(ScrapeJsonNumberSpaced(json, key, number), number, json, key, "\": ", singleByte);
  // strtol stops at a NUL the view would carry on over; the oracle holds without one.
  if (json.find('\0') == std::string_view::npos)
    Check(ParseDecimalClamped(json) == StrtolClamped(json), "ParseDecimalClamped reads as strtol");
}

locale_t utf8Locale = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  utf8Locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [key, json] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  ScrapeAll(json, key, true);
  if (utf8Locale != nullptr) {
    // uselocale switches the calling thread only. The previous locale must come back afterwards,
    // because the next input's first pass relies on single-byte characters.
    locale_t previous = uselocale(utf8Locale);
    ScrapeAll(json, key, false);
    uselocale(previous);
  }
  return 0;
}
