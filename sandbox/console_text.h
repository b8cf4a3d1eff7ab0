// console_text.h - what a program running the sandbox prints: shell-quoted settings and one line
// per request answered.
#pragma once

#include <cstdint>
#include <string>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

// text as one shell word: unchanged when it holds only safe characters, else in single quotes.
std::string ShellQuoted(const std::string& text);

// "# proxy on 127.0.0.1:PORT (...)": where a proxy-aware client or a browser reaches the emulated
// hosts by their real names.
std::string ProxyLine(uint16_t port);

// "METHOD scheme://host[:port]/path STATUS", host and port as the Host header gives them (status
// 0: "(no answer)"); the query is left out because it carries tokens and secrets.
std::string RequestLogLine(const Request& request, int status);

}  // namespace onlineupload::sandbox
