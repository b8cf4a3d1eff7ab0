// generation_label.h - which API generation a video or a sign-in came through, as the dashboard
// names it: "current" when the service marked it so (a "generation" entry), else "classic".
#pragma once

#include <map>
#include <string>

namespace onlineupload::sandbox {

// The value services record under kGenerationKey for today's APIs.
inline constexpr const char* kGenerationKey = "generation";
inline constexpr const char* kCurrentGeneration = "current";

// entries: a video's metadata or a grant's extra values.
std::string GenerationOf(const std::map<std::string, std::string>& entries);

}  // namespace onlineupload::sandbox
