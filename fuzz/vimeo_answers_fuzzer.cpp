// vimeo_answers_fuzzer.cpp - what the Vimeo uploader reads from answers: the token and verifier
// values of form text (the text between the key and the next '&', or all behind the key), the
// clamped number, and the quota, ticket and video id of REST answers. Input: key, NUL, answer.
#include <climits>
#include <clocale>
#include <cstdlib>

#include "fuzz_input.h"
#include "platform/codepage.h"
#include "services/vimeo/vimeo_answers.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

int32_t StrtolClamped(std::string_view text) {
  std::string copy(text);
  long value = std::strtol(copy.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

void CheckFormValues(std::string_view text, std::string_view key) {
  size_t found = text.find(key);
  std::optional<std::string> value = vimeo::FindFormValue(text, key);
  std::optional<std::string> trailing = vimeo::FindTrailingValue(text, key);
  Check(value.has_value() == (found != std::string_view::npos), "a value is found behind a key");
  Check(trailing.has_value() == value.has_value(), "both forms find the same key");
  if (!value) return;
  std::string_view rest = text.substr(found + key.size());
  Check(*trailing == rest, "the trailing value is everything behind the first key");
  Check(value->find('&') == std::string::npos, "a form value ends before '&'");
  Check(rest.substr(0, value->size()) == *value, "a form value starts behind the key");
  Check(value->size() == rest.size() || rest[value->size()] == '&', "a form value ends at '&'");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [key, text] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  CheckFormValues(text, key);
  CheckFormValues(text, "oauth_token=");
  CheckFormValues(text, "oauth_verifier=");

  std::u16string wide = platform::ConvertUtf8ToWide(text);
  bool ascii = text.find('\0') == std::string_view::npos;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii)
    Check(vimeo::ParseClampedInt32(wide) == StrtolClamped(text), "a number reads as strtol");

  // The REST answers go through XmlDocument, whose properties its own target checks; here only
  // that no answer makes a reader misbehave (the sanitizers watch).
  (void)vimeo::ParseQuotaAnswer(wide);
  (void)vimeo::ParseTicketAnswer(wide);
  (void)vimeo::ParseVideoIdAnswer(wide);
  return 0;
}
