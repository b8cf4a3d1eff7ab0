// unreserved_encoding_fuzzer.cpp - the encoders that keep only A-Z a-z 0-9 - . _ ~ (bytes, UTF-8,
// Vimeo's API values, path segments) and EncodeEveryByte: nothing else stays bare, escapes are
// upper-case, decoding gives the bytes (or the text's UTF-8) back, a path segment is never a dot
// segment.
#include "escape_decoding.h"
#include "fuzz_input.h"
#include "services/vimeo/api_value_encoding.h"
#include "util/path_segment.h"
#include "util/unreserved_encoding.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

bool IsUnreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

void CheckEncoding(std::string_view encoded, std::string_view bytes) {
  for (char c : encoded) Check(c == '%' || IsUnreserved(c), "only unreserved characters stay bare");
  auto decoded = fuzz::DecodeStrictEscapes<char>(encoded, true, false);
  Check(decoded.has_value(), "every '%' starts an upper-case escape");
  Check(*decoded == bytes, "decoding gives the bytes back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes = fuzz::AsText(data, size);
  std::string encoded = EncodeUnreservedBytes(bytes);
  CheckEncoding(encoded, bytes);
  Check(vimeo::EncodeApiBytes(bytes) == encoded, "Vimeo's byte encoding is the unreserved one");
  std::string every = EncodeEveryByte(bytes);
  Check(every.size() == 3 * bytes.size(), "every byte becomes three characters");
  Check(fuzz::DecodeStrictEscapes<char>(every, true, false) == std::string(bytes),
        "every byte decodes back");

  std::u16string text = fuzz::AsWide(bytes);
  std::string utf8 = fuzz::ExpectedUtf8(text);
  std::string encodedText = EncodeUnreservedUtf8(text);
  CheckEncoding(encodedText, utf8);
  Check(vimeo::EncodeApiValue(text) == encodedText, "Vimeo's value encoding is the unreserved one");
  std::string segment = EncodePathSegment(text);
  auto decodedSegment = fuzz::DecodeStrictEscapes<char>(segment, true, false);
  Check(decodedSegment == utf8, "a path segment decodes to the text's UTF-8");
  for (char c : segment) Check(c == '%' || IsUnreserved(c), "a segment holds no / ? # bare");
  Check(segment != "." && segment != "..", "a segment is never a dot segment");
  return 0;
}
