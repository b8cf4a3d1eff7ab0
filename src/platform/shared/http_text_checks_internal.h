// http_text_checks_internal.h - checks of the host, request line and header texts, shared by the
// backends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::platform {

// Letters, digits, '-', '.', '_' and bytes above 0x7F, or an IPv6 literal (brackets optional).
bool IsValidHostName(std::string_view host);

// A verb or request target cannot split the request line: no control character, no space. The
// verb is not empty.
bool IsValidVerb(std::string_view verb);
bool IsValidTarget(std::string_view target);

// One header line: a colon and no control character but TAB.
bool IsValidHeaderLine(std::string_view line);

// The non-empty lines of a block, each ended by "\n" or "\r\n"; false when one is invalid.
bool SplitHeaderBlock(std::string_view block, std::vector<std::string>& lines);

}  // namespace onlineupload::platform
