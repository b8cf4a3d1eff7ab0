// environment.h - the process's environment variables, read at the moment of the call.
#pragma once

#include <optional>
#include <string>

namespace onlineupload::platform {

// The variable's value as UTF-8 text; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace onlineupload::platform
