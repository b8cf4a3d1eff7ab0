// generation.cpp - which API generation a stored video or an issued grant came through: today's
// API marks its own with "generation" = "current" (in the metadata or the grant's extras); the
// rest is classic.
#include "sandbox/generation.h"

namespace onlineupload::sandbox {
namespace {

std::string Named(const std::map<std::string, std::string>& values) {
  const auto found = values.find(kGenerationKey);
  return found != values.end() && found->second == kCurrentGeneration ? kCurrentGeneration
                                                                      : "classic";
}

}  // namespace

std::string GenerationOf(const StoredVideo& video) { return Named(video.metadata); }
std::string GenerationOf(const Grant& grant) { return Named(grant.extra); }

bool IsSignInToken(const Grant& grant) {
  return grant.kind == "access_token" || grant.kind == "bearer_token";
}

}  // namespace onlineupload::sandbox
