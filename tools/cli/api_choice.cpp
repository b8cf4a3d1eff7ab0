// api_choice.cpp - which generation of each service's uploader the command works with: the global
// --api option, else the library's own settings, read the way the library reads them.
#include "api_choice.h"

#include <stdlib.h>

#include <cctype>
#include <optional>

#include "failure.h"
#include "service_table.h"

namespace cli {
namespace {

constexpr const char* kAllServices = "ONLINEUPLOAD_API";

// The variable that chooses, and its value, when one is set to a non-empty text.
struct Setting {
  std::string variable;
  std::string value;
};

std::optional<Setting> ChoosingSetting(const char* serviceName) {
  for (const std::string& variable : {ApiVariable(serviceName), std::string(kAllServices)}) {
    const char* value = getenv(variable.c_str());
    if (value != nullptr && *value != 0) return Setting{variable, value};
  }
  return std::nullopt;
}

}  // namespace

std::string ApiVariable(const char* serviceName) {
  std::string variable = std::string(kAllServices) + "_";
  for (const char* c = serviceName; *c != 0; ++c)
    variable.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
  return variable;
}

void ApplyApiOption(const std::string& value) {
  setenv(kAllServices, value.c_str(), 1);
  for (const ServiceInfo& service : ClassicServices())
    setenv(ApiVariable(service.name).c_str(), value.c_str(), 1);
}

Api ChosenApi(const char* serviceName) {
  const std::optional<Setting> setting = ChoosingSetting(serviceName);
  const std::string value = setting ? setting->value : std::string(ONLINEUPLOAD_CLI_DEFAULT_API);
  return value == "current" ? Api::kCurrent : Api::kClassic;
}

void CheckApiSetting(const char* serviceName) {
  const std::optional<Setting> setting = ChoosingSetting(serviceName);
  if (!setting || setting->value == "classic" || setting->value == "current") return;
  throw Failure(setting->variable + "=" + setting->value +
                " names no API generation: use classic or current");
}

}  // namespace cli
