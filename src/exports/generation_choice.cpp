// generation_choice.cpp - which generation of a service's uploader a create call makes.
#include "exports/generation_choice.h"

#include "onlineupload/default_api.h"
#include "platform/environment.h"

namespace onlineupload {
namespace {

// The setting's value when it is set to a non-empty text.
std::optional<std::string> Setting(const char* name) {
  std::optional<std::string> value = platform::EnvironmentValue(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Generation ParseGeneration(std::string_view value) {
  if (value == "classic") return Generation::kClassic;
  if (value == "current") return Generation::kCurrent;
  return Generation::kUnknown;
}

Generation ChosenGeneration(const char* serviceSetting) {
  std::optional<std::string> value = Setting(serviceSetting);
  if (!value) value = Setting("ONLINEUPLOAD_API");
  return ParseGeneration(value ? *value : kBuiltInDefaultApi);
}

}  // namespace onlineupload
