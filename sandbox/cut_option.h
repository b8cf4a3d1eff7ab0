// cut_option.h - the sandbox program's --cut-upload PATH:BYTES: the first request for PATH loses
// its connection after BYTES bytes of body, so that a resumable upload can be seen resuming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct CutOption {
  std::string pathPrefix;  // starts with "/"
  uint64_t bytes = 0;
};

// "PATH:BYTES" with PATH starting with "/" and BYTES a decimal number; nullopt otherwise.
std::optional<CutOption> ParseCutOption(std::string_view text);

// The fault that carries the cut out (used once).
Fault CutFault(const CutOption& cut);

}  // namespace onlineupload::sandbox
