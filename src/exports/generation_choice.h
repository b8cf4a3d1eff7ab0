// generation_choice.h - which generation of a service's uploader a create call makes.
#pragma once

#include <optional>
#include <string_view>

namespace onlineupload {

// classic: the service's original protocol; current: the service's API as it is today; unknown:
// a setting that names neither, which no create call takes as one of the two.
enum class Generation { kClassic, kCurrent, kUnknown };

// "classic" or "current" exactly; anything else is unknown.
Generation ParseGeneration(std::string_view value);

// The generation from the service's own setting when set (non-empty), else from ONLINEUPLOAD_API,
// else the build's default. Read at every call, so a change applies to the next uploader.
Generation ChosenGeneration(const char* serviceSetting);

}  // namespace onlineupload
