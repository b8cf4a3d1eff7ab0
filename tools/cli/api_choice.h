// api_choice.h - which generation of each service's uploader the command works with: the global
// --api option, else the library's own settings, read the way the library reads them.
#pragma once

#include <string>

namespace cli {

enum class Api { kClassic, kCurrent };

// The variable that chooses one service's generation: ONLINEUPLOAD_API_DAILYMOTION.
std::string ApiVariable(const char* serviceName);

// --api classic|current: chooses that generation for every service, over any variable, for the
// library in this process and for the programs it starts.
void ApplyApiOption(const std::string& value);

// The service's own variable when set, else ONLINEUPLOAD_API, else the build's default. A value
// that names neither generation counts as classic here; CheckApiSetting names it.
Api ChosenApi(const char* serviceName);

// Throws Failure naming the variable when the value that chooses the service's generation is
// neither classic nor current (the library would make an uploader that fails everything).
void CheckApiSetting(const char* serviceName);

}  // namespace cli
