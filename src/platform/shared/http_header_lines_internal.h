// http_header_lines_internal.h - finding a header of a received answer among its lines, shared by
// the backends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::platform {

// The value of the first "Name: value" line whose name equals name (ASCII case-insensitive),
// without the blanks around it; lines without a colon (a status line) are passed over.
std::optional<std::string> FindHeaderValue(const std::vector<std::string>& lines,
                                           std::string_view name);

// The lines of a CRLF- or LF-separated block, without their line ends, empty ones left out.
std::vector<std::string> SplitHeaderLines(std::string_view block);

}  // namespace onlineupload::platform
