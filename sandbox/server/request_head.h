// request_head.h - strict parsing of an HTTP/1.1 request line and header lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

// The longest request head taken, its blank line included, however its bytes arrive; a longer
// one is answered 431. Room for a header carrying one of the hostile mode's 64 KiB values.
inline constexpr size_t kMaxRequestHeadBytes = 128 * 1024;

// Fills method, target, path, query, version and headers of request from head (the bytes
// before the empty line, without it). Returns an empty text, or what is malformed.
std::string ParseRequestHead(std::string_view head, Request& request);

// The body length a request announces: nullopt when it has no Content-Length, -1 when the
// header is not a single decimal number (or several headers disagree).
std::optional<int64_t> AnnouncedContentLength(const Request& request);

// Whether the connection stays open after answering request (HTTP/1.1 default keep-alive).
bool WantsKeepAlive(const Request& request);

}  // namespace onlineupload::sandbox
