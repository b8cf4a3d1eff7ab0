// response_head.cpp - the status line and header block of an answer, with its own framing headers.
#include "sandbox/server/response_head.h"

#include <utility>

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr std::pair<int, std::string_view> kReasons[] = {
    {100, "Continue"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {204, "No Content"},
    {206, "Partial Content"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other"},
    {304, "Not Modified"},
    {307, "Temporary Redirect"},
    {308, "Permanent Redirect"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {411, "Length Required"},
    {413, "Content Too Large"},
    {415, "Unsupported Media Type"},
    {429, "Too Many Requests"},
    {431, "Request Header Fields Too Large"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {507, "Insufficient Storage"},
};

bool IsFramingHeader(std::string_view name) {
  return EqualsIgnoringCase(name, "Content-Length") ||
         EqualsIgnoringCase(name, "Transfer-Encoding") || EqualsIgnoringCase(name, "Connection");
}

}  // namespace

std::string_view StandardReason(int status) {
  for (const auto& [code, reason] : kReasons) {
    if (code == status) return reason;
  }
  return "Unknown";
}

std::string FormatResponseHead(const Response& response, uint64_t contentLength, bool keepAlive) {
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " ";
  head += response.reason.empty() ? std::string(StandardReason(response.status)) : response.reason;
  head += "\r\n";
  for (const HeaderField& field : response.headers) {
    if (!IsFramingHeader(field.name)) head += field.name + ": " + field.value + "\r\n";
  }
  head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  head += "\r\n";
  return head;
}

bool ResponseClosesConnection(const Response& response) {
  for (const HeaderField& field : response.headers) {
    if (EqualsIgnoringCase(field.name, "Connection") && EqualsIgnoringCase(field.value, "close"))
      return true;
  }
  return false;
}

}  // namespace onlineupload::sandbox
