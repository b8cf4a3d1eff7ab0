// http_text_internal.h - checks and rewrites of the texts a request puts on the wire.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::platform {

// A host name or IP literal that can go into a URL: letters, digits, '-', '.', '_' and bytes
// above 0x7F (international names), or an IPv6 literal with or without brackets.
bool IsValidHostName(std::string_view host);

// The host as it goes between "scheme://" and ":port": IPv6 literals in brackets.
std::string UrlHost(std::string_view host);

// A verb or request target: no control character and no space (they would split the request
// line). The verb must also be non-empty.
bool IsValidVerb(std::string_view verb);
bool IsValidTarget(std::string_view target);

// One header line: a colon, and no CR, LF or other control character (TAB allowed).
bool IsValidHeaderLine(std::string_view line);

// The lines of a header block, each ended by "\n" or "\r\n" (the last one may lack it), empty
// lines skipped. False when any line is invalid.
bool SplitHeaderBlock(std::string_view block, std::vector<std::string>& lines);

// The line in libcurl's form: libcurl drops "Name:" with an empty value, and sends "Name;" as
// that empty header.
std::string CurlHeaderLine(std::string_view line);

// Whether line's header name (before the colon) equals name, ignoring case.
bool HasHeaderName(std::string_view line, std::string_view name);

}  // namespace onlineupload::platform
