// request_target_fuzzer.cpp - EncodeRequestTarget: nothing that may not stand on a request line
// stays bare, an encoded target comes back unchanged, and percent-decoding reads the same bytes
// before and after.
#include "escape_decoding.h"
#include "fuzz_input.h"
#include "net/request_target.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

constexpr std::string_view kNotAllowed = " \"<>\\^`{|}";

// Decodes each complete %XY once and keeps everything else, as a server reads a target.
std::string DecodeLeniently(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    int high = text[i] == '%' && i + 2 < text.size() ? fuzz::HexDigit(text[i + 1], true, true) : -1;
    int low = high >= 0 ? fuzz::HexDigit(text[i + 2], true, true) : -1;
    if (low < 0) {
      decoded += text[i];
      continue;
    }
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view target = fuzz::AsText(data, size);
  std::string encoded = EncodeRequestTarget(target);
  for (size_t i = 0; i < encoded.size(); ++i) {
    auto byte = static_cast<unsigned char>(encoded[i]);
    Check(byte < 0x80 && kNotAllowed.find(encoded[i]) == std::string_view::npos,
          "no byte that a path or query may not hold stays bare");
    if (encoded[i] == '%') {
      Check(i + 2 < encoded.size() && fuzz::HexDigit(encoded[i + 1], true, true) >= 0 &&
                fuzz::HexDigit(encoded[i + 2], true, true) >= 0,
            "every '%' starts an escape");
    }
  }
  Check(EncodeRequestTarget(encoded) == encoded, "an encoded target comes back unchanged");
  Check(DecodeLeniently(encoded) == DecodeLeniently(target), "the target reads as the same bytes");
  return 0;
}
