// environment.cpp - environment variables from the C library's environment.
#include "platform/environment.h"

#include <cstdlib>

namespace onlineupload::platform {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace onlineupload::platform
