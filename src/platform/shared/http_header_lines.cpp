// http_header_lines.cpp - finding a header of a received answer among its lines, shared by the
// backends.
#include "platform/shared/http_header_lines_internal.h"

namespace onlineupload::platform {
namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> FindHeaderValue(const std::vector<std::string>& lines,
                                           std::string_view name) {
  for (std::string_view line : lines) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (SameNameIgnoringCase(TrimBlanks(line.substr(0, colon)), name))
      return std::string(TrimBlanks(line.substr(colon + 1)));
  }
  return std::nullopt;
}

std::vector<std::string> SplitHeaderLines(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    block.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace onlineupload::platform
