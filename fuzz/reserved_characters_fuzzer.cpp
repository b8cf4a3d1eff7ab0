// reserved_characters_fuzzer.cpp - EncodeReservedCharacters (both variants): only upper-case
// escapes of the reserved characters, and decoding gives the text back, with PercentDecode too.
#include <locale.h>

#include <clocale>

#include "escape_decoding.h"
#include "fuzz_input.h"
#include "util/url_encoding.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// Encodes the input as bytes and again as UTF-16, looks for reserved characters left bare, and
// decodes strictly to get the original back. The byte form is repeated under a UTF-8 thread locale
// when one could be created, so the result must hold in both. The wide form is also undone with
// PercentDecode, in the C locale.
constexpr std::string_view kReserved = "%!*'();:@&=+$,/?#[]";

template <typename Char>
void CheckNoBareReserved(std::basic_string_view<Char> encoded) {
  for (size_t i = 0; i < encoded.size(); ++i) {
    Char c = encoded[i];
    // The range test must come before the narrowing cast: U+0126 would otherwise be cut to 0x26
    // and taken for '&'. '%' is let through here because the strict decoding checks that each one
    // starts an escape.
    if (c < 0x80 && c != '%' && kReserved.find(static_cast<char>(c)) != std::string_view::npos)
      fuzz::Fail("a reserved character stays unencoded");
  }
}

void CheckNarrow(std::string_view text) {
  std::string encoded = EncodeReservedCharacters(text);
  CheckNoBareReserved<char>(encoded);
  auto decoded = fuzz::DecodeStrictEscapes<char>(encoded, true, false);
  Check(decoded.has_value(), "every narrow '%' starts an upper-case escape");
  Check(*decoded == text, "decoding the narrow encoding gives the text back");
}

locale_t utf8Locale = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  utf8Locale = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::AsText(data, size);
  CheckNarrow(bytes);
  if (utf8Locale != nullptr) {
    locale_t previous = uselocale(utf8Locale);
    CheckNarrow(bytes);
    // Puts the C locale back for the wide checks below and for the next input.
    uselocale(previous);
  }

  std::u16string wide = fuzz::AsWide(bytes);
  std::u16string encoded = EncodeReservedCharacters(std::u16string_view(wide));
  CheckNoBareReserved<char16_t>(encoded);
  auto decoded = fuzz::DecodeStrictEscapes<char16_t>(encoded, true, false);
  Check(decoded.has_value(), "every wide '%' starts an upper-case escape");
  Check(*decoded == wide, "decoding the wide encoding gives the text back");
  Check(PercentDecode(encoded) == wide, "PercentDecode undoes EncodeReservedCharacters");
  return 0;
}
