// utf8_url_fuzzer.cpp - EncodeUtf8Url and EncodeUtf8UrlWhole: only safe characters and
// lower-case escapes, the UTF-8 of the text (U+FFFD for a lone surrogate) comes back on decoding,
// and the bounded form writes within its 4095 units or not at all.
#include <algorithm>
#include <memory>

#include "escape_decoding.h"
#include "fuzz_input.h"
#include "util/url_encoding.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

constexpr std::string_view kSafe = "!'()*-./:_~";

bool IsSafe(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         kSafe.find(static_cast<char>(c)) != std::string_view::npos;
}

void CheckWhole(std::u16string_view text, const std::u16string& encoded) {
  for (char16_t c : encoded) Check(c == u'%' || IsSafe(c), "only safe characters stay unencoded");
  auto decoded = fuzz::DecodeStrictEscapes<char16_t>(encoded, false, true);
  Check(decoded.has_value(), "every '%' starts a lower-case escape");
  std::string bytes(decoded->begin(), decoded->end());
  Check(bytes == fuzz::ExpectedUtf8(text), "decoding gives the UTF-8 of the text");
}

// The bounded form on the text up to its first NUL, into a buffer of exactly 4095 units.
void CheckBounded(std::u16string_view text, const std::u16string& whole) {
  constexpr size_t kCapacity = kEncodeUtf8UrlMaxLength + 1;
  std::u16string terminated(text);
  auto output = std::make_unique<char16_t[]>(kCapacity);
  std::fill_n(output.get(), kCapacity, u'#');
  int32_t length = -7;
  int32_t result = EncodeUtf8Url(terminated.c_str(), output.get(), &length);
  Check(length == static_cast<int32_t>(whole.size() + 1), "the length is the encoding's plus one");
  if (whole.size() <= static_cast<size_t>(kEncodeUtf8UrlMaxLength)) {
    Check(result == 1, "an encoding of at most 4094 units succeeds");
    Check(std::u16string_view(output.get()) == whole, "the bounded output is the whole encoding");
  } else {
    Check(result == 0, "a longer encoding fails");
    Check(std::all_of(output.get(), output.get() + kCapacity, [](char16_t c) { return c == u'#'; }),
          "a failed encoding leaves the buffer untouched");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz::AsWide(fuzz::AsText(data, size));
  std::u16string whole = EncodeUtf8UrlWhole(text);
  CheckWhole(text, whole);
  std::u16string_view untilNul = std::u16string_view(text).substr(0, text.find(u'\0'));
  CheckBounded(untilNul, untilNul.size() == text.size() ? whole : EncodeUtf8UrlWhole(untilNul));
  return 0;
}
