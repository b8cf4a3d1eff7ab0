// generation.h - which API generation a stored video or an issued grant came through: today's
// API marks its own with "generation" = "current" (in the metadata or the grant's extras); the
// rest is classic.
#pragma once

#include <string>

#include "sandbox/store.h"

namespace onlineupload::sandbox {

inline constexpr const char* kGenerationKey = "generation";
inline constexpr const char* kCurrentGeneration = "current";

std::string GenerationOf(const StoredVideo& video);  // "classic" or "current"
std::string GenerationOf(const Grant& grant);

// A token a sign-in ended with: an access token, or today's bearer token.
bool IsSignInToken(const Grant& grant);

}  // namespace onlineupload::sandbox
