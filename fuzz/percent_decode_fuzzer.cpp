// percent_decode_fuzzer.cpp - PercentDecode against a one-pass reading in the C locale: each
// complete escape decoded once, left to right, byte 0 dropped, everything else kept.
#include <clocale>

#include "escape_decoding.h"
#include "fuzz_input.h"
#include "platform/codepage.h"
#include "util/url_encoding.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

// The oracle: a byte below 0x80 widens to itself in the C locale; a higher one to whatever the
// code page makes of it alone.
std::u16string Widen(unsigned char byte) {
  if (byte < 0x80) return std::u16string(1, byte);
  return platform::ConvertNarrowToWide(std::string(1, static_cast<char>(byte)));
}

std::u16string DecodeOnce(std::u16string_view text) {
  std::u16string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    int high =
        text[i] == u'%' && i + 2 < text.size() ? fuzz::HexDigit(text[i + 1], true, true) : -1;
    int low = high >= 0 ? fuzz::HexDigit(text[i + 2], true, true) : -1;
    if (low < 0) {
      decoded += text[i];
      continue;
    }
    if (high * 16 + low != 0) decoded += Widen(static_cast<unsigned char>(high * 16 + low));
    i += 2;
  }
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = fuzz::AsWide(fuzz::AsText(data, size));
  std::u16string decoded = PercentDecode(text);
  Check(decoded == DecodeOnce(text), "each complete escape is decoded once, left to right");
  if (text.find(u'%') == std::u16string::npos) Check(decoded == text, "text without escapes stays");
  return 0;
}
