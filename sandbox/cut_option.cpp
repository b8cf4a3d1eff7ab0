// cut_option.cpp - the sandbox program's --cut-upload PATH:BYTES: the first request for PATH loses
// its connection after BYTES bytes of body, so that a resumable upload can be seen resuming.
#include "sandbox/cut_option.h"

#include "sandbox/sessions/session_endpoint.h"

namespace onlineupload::sandbox {

std::optional<CutOption> ParseCutOption(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || !text.starts_with('/')) return std::nullopt;
  const std::optional<uint64_t> bytes = DecimalNumber(text.substr(colon + 1));
  if (!bytes) return std::nullopt;
  return CutOption{std::string(text.substr(0, colon)), *bytes};
}

Fault CutFault(const CutOption& cut) {
  Fault fault;
  fault.kind = Fault::Kind::kCutAfterBytes;
  fault.bytes = cut.bytes;
  return fault;
}

}  // namespace onlineupload::sandbox
