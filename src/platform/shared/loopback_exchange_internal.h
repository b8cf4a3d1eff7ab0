// loopback_exchange_internal.h - what the loopback listener reads of a browser's request and the
// answers it sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace onlineupload::platform {

struct LoopbackRequest {
  // An HTTP/1.x request line with a target in origin form of printable ASCII, no spaces.
  bool valid = false;
  std::string method;
  std::string path;   // the target before "?"
  std::string query;  // after "?", as sent
};

// The request line at the start of a request head.
LoopbackRequest ParseRequestLine(std::string_view head);

// The percent-decoded value ("+" a space) of the first parameter of that name; nothing when the
// query has none.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);

// A whole answer with a small HTML page whose title and text are the given plain text; extra
// header lines (each ending in CR LF) go before the fixed ones.
std::string PageAnswer(int status, std::string_view reason, std::string_view text,
                       std::string_view extraHeaders = {});
// A 302 to location.
std::string RedirectAnswer(std::string_view location);

}  // namespace onlineupload::platform
