// generation_label.cpp - which API generation a video or a sign-in came through, as the
// dashboard names it: "current" when the service marked it so, else "classic".
#include "sandbox/generation_label.h"

namespace onlineupload::sandbox {

std::string GenerationOf(const std::map<std::string, std::string>& entries) {
  const auto found = entries.find(kGenerationKey);
  return found != entries.end() && found->second == kCurrentGeneration ? kCurrentGeneration
                                                                       : "classic";
}

}  // namespace onlineupload::sandbox
