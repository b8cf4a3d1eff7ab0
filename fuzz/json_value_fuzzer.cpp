// json_value_fuzzer.cpp - the platform's JSON: any text parses to a value or to nothing without
// a crash or a deep recursion; a value serialises to text that parses to the same value, and a
// path read from it finds only what the serialised value holds. Input: path, NUL, JSON text.
#include "fuzz_input.h"
#include "platform/json.h"

using namespace onlineupload::platform;
using onlineupload::fuzz::AsText;
using onlineupload::fuzz::Check;
using onlineupload::fuzz::SplitAtNul;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [path, text] = SplitAtNul(AsText(data, size));
  const std::optional<JsonValue> value = ParseJson(text);
  if (!value) return 0;
  const std::string serialised = value->Serialise();
  const std::optional<JsonValue> again = ParseJson(serialised);
  Check(again.has_value(), "a serialised value parses");
  Check(again->Serialise() == serialised, "serialising is stable");
  const std::optional<JsonValue> found = value->At(path);
  Check(found.has_value() == again->At(path).has_value(), "a path finds the same in both");
  if (found) {
    Check(serialised.find(found->Serialise()) != std::string::npos,
          "what a path finds is part of the value");
    if (const std::optional<std::string> member = value->StringAt(path))
      Check(JsonValue::String(*member).Serialise() == found->Serialise(), "a text reads back");
  }
  return 0;
}
