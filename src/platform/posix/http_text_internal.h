// http_text_internal.h - the texts a request puts on the wire, in the forms libcurl takes.
#pragma once

#include <string>
#include <string_view>

#include "platform/shared/http_text_checks_internal.h"

namespace onlineupload::platform {

// The host as it goes between "scheme://" and ":port": IPv6 literals in brackets.
std::string UrlHost(std::string_view host);

// The line in libcurl's form: libcurl drops "Name:" with an empty value, and sends "Name;" as
// that empty header.
std::string CurlHeaderLine(std::string_view line);

// Whether line's header name (before the colon) equals name, ignoring case.
bool HasHeaderName(std::string_view line, std::string_view name);

}  // namespace onlineupload::platform
