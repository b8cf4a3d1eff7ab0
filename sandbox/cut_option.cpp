// cut_option.cpp - the sandbox program's --cut-upload PATH:BYTES: the first request for PATH loses
// its connection after BYTES bytes of body, so that a resumable upload can be seen resuming.
#include "sandbox/cut_option.h"

#include <charconv>

namespace onlineupload::sandbox {

std::optional<CutOption> ParseCutOption(std::string_view text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || !text.starts_with('/')) return std::nullopt;
  const std::string_view digits = text.substr(colon + 1);
  CutOption cut;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), cut.bytes);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  cut.pathPrefix = std::string(text.substr(0, colon));
  return cut;
}

Fault CutFault(const CutOption& cut) {
  Fault fault;
  fault.kind = Fault::Kind::kCutAfterBytes;
  fault.bytes = cut.bytes;
  return fault;
}

}  // namespace onlineupload::sandbox
