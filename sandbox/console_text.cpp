// console_text.cpp - what a program running the sandbox prints: shell-quoted settings and one line
// per request answered.
#include "sandbox/console_text.h"

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {

std::string ShellQuoted(const std::string& text) {
  if (!text.empty() &&
      text.find_first_not_of(
          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.,:/=+@") ==
          std::string::npos) {
    return text;
  }
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ProxyLine(uint16_t port) {
  return "# proxy on 127.0.0.1:" + std::to_string(port) +
         " (CONNECT host:443 and http://host/ for the emulated hosts)";
}

namespace {

// The Host header as sent, port included, in lower case; "-" without one.
std::string Authority(const Request& request) {
  const std::string* host = request.Find("Host");
  return host == nullptr || host->empty() ? "-" : ToLowerAscii(*host);
}

}  // namespace

std::string RequestLogLine(const Request& request, int status) {
  return (request.method.empty() ? "-" : request.method) + " " +
         (request.secure ? "https://" : "http://") + Authority(request) +
         (request.path.empty() ? "/" : request.path) + " " +
         (status == 0 ? std::string("(no answer)") : std::to_string(status));
}

}  // namespace onlineupload::sandbox
