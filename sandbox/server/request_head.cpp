// request_head.cpp - strict parsing of an HTTP/1.1 request line and header lines.
#include "sandbox/server/request_head.h"

#include <cctype>
#include <vector>

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

bool IsTokenChar(char c) {
  static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return std::isalnum(static_cast<unsigned char>(c)) || kSpecials.find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsTokenChar(c)) return false;
  }
  return true;
}

bool HasControlCharacters(std::string_view text, bool allowTab) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && !(allowTab && c == '\t')) || u == 0x7f) return true;
  }
  return false;
}

std::string_view TrimWhitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Splits at CRLF; a lone CR or LF makes the head malformed (nullopt).
std::optional<std::vector<std::string_view>> SplitLines(std::string_view head) {
  std::vector<std::string_view> lines;
  while (true) {
    const size_t end = head.find("\r\n");
    const std::string_view line = head.substr(0, end);
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    head.remove_prefix(end + 2);
  }
  return lines;
}

// Origin form "/p?q", or absolute form "http://host/p?q" (the path is what follows the host).
std::string ParseTarget(std::string_view target, Request& request) {
  if (target.empty() || HasControlCharacters(target, false) ||
      target.find(' ') != std::string_view::npos) {
    return "bad request target";
  }
  std::string_view pathAndQuery = target;
  if (target.front() != '/') {
    const size_t scheme = target.find("://");
    if (scheme == std::string_view::npos) return "bad request target";
    const size_t slash = target.find('/', scheme + 3);
    pathAndQuery = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
  }
  const size_t question = pathAndQuery.find('?');
  request.path = std::string(pathAndQuery.substr(0, question));
  request.query =
      question == std::string_view::npos ? "" : std::string(pathAndQuery.substr(question + 1));
  return "";
}

std::string ParseRequestLine(std::string_view line, Request& request) {
  const size_t first = line.find(' ');
  const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
  if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
    return "request line is not METHOD TARGET VERSION";
  }
  request.method = std::string(line.substr(0, first));
  request.target = std::string(line.substr(first + 1, second - first - 1));
  request.version = std::string(line.substr(second + 1));
  if (!IsToken(request.method)) return "bad method";
  if (request.version != "HTTP/1.1" && request.version != "HTTP/1.0")
    return "unsupported HTTP version";
  return ParseTarget(request.target, request);
}

std::string ParseHeaderLine(std::string_view line, Request& request) {
  if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) return "folded header line";
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return "header line without a colon";
  const std::string_view name = line.substr(0, colon);
  if (!IsToken(name)) return "bad header name";
  const std::string_view value = TrimWhitespace(line.substr(colon + 1));
  if (HasControlCharacters(value, true)) return "control character in a header value";
  request.headers.push_back({std::string(name), std::string(value)});
  return "";
}

size_t CountHeaders(const Request& request, std::string_view name) {
  size_t count = 0;
  for (const HeaderField& field : request.headers)
    count += EqualsIgnoringCase(field.name, name) ? 1 : 0;
  return count;
}

bool ContainsTokenIgnoringCase(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    if (EqualsIgnoringCase(TrimWhitespace(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

std::string ParseRequestHead(std::string_view head, Request& request) {
  const auto lines = SplitLines(head);
  if (!lines || lines->empty()) return "bare CR or LF in the request head";
  std::string error = ParseRequestLine(lines->front(), request);
  for (size_t i = 1; error.empty() && i < lines->size(); ++i)
    error = ParseHeaderLine((*lines)[i], request);
  if (!error.empty()) return error;
  const size_t hosts = CountHeaders(request, "Host");
  if (hosts > 1 || (hosts == 0 && request.version == "HTTP/1.1"))
    return "missing or repeated Host header";
  return "";
}

std::optional<int64_t> AnnouncedContentLength(const Request& request) {
  std::optional<int64_t> length;
  for (const HeaderField& field : request.headers) {
    if (!EqualsIgnoringCase(field.name, "Content-Length")) continue;
    const std::string& text = field.value;
    if (text.empty() || text.size() > 18) return -1;
    int64_t value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return -1;
      value = value * 10 + (c - '0');
    }
    if (length && *length != value) return -1;
    length = value;
  }
  return length;
}

bool WantsKeepAlive(const Request& request) {
  const std::string* connection = request.Find("Connection");
  if (connection != nullptr && ContainsTokenIgnoringCase(*connection, "close")) return false;
  if (request.version == "HTTP/1.0") {
    return connection != nullptr && ContainsTokenIgnoringCase(*connection, "keep-alive");
  }
  return true;
}

}  // namespace onlineupload::sandbox
