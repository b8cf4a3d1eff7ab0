// loopback_exchange.cpp - what the loopback listener reads of a browser's request and the
// answers it sends.
#include "platform/shared/loopback_exchange_internal.h"

namespace onlineupload::platform {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Printable ASCII without spaces, as a browser sends a target (it percent-encodes the rest).
bool PlainAscii(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7f) return false;
  }
  return true;
}

// The answer's fixed header lines: nothing cached, no address of the sign-in passed on.
constexpr std::string_view kFixedHeaders =
    "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n";

}  // namespace

LoopbackRequest ParseRequestLine(std::string_view head) {
  LoopbackRequest request;
  const std::string_view line = head.substr(0, head.find("\r\n"));
  const size_t firstSpace = line.find(' ');
  const size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == 0 || lastSpace == firstSpace)
    return request;
  const std::string_view version = line.substr(lastSpace + 1);
  const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  if ((version != "HTTP/1.1" && version != "HTTP/1.0") || target.empty() || target[0] != '/' ||
      !PlainAscii(target))
    return request;
  const size_t question = target.find('?');
  request.method = std::string(line.substr(0, firstSpace));
  request.path = std::string(target.substr(0, question));
  if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
  request.valid = true;
  return request;
}

std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
  while (true) {
    const size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    const size_t equals = pair.find('=');
    if (Decoded(pair.substr(0, equals)) == name)
      return equals == std::string_view::npos ? std::string() : Decoded(pair.substr(equals + 1));
    if (end == std::string_view::npos) return std::nullopt;
    query.remove_prefix(end + 1);
  }
}

std::string PageAnswer(int status, std::string_view reason, std::string_view text,
                       std::string_view extraHeaders) {
  std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  page.append(text)
      .append("</title></head>\n<body><p>")
      .append(text)
      .append("</p></body></html>\n");
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " ";
  answer.append(reason).append("\r\n").append(extraHeaders);
  answer.append("Content-Type: text/html; charset=utf-8\r\nContent-Length: ");
  answer.append(std::to_string(page.size())).append("\r\n").append(kFixedHeaders).append("\r\n");
  return answer + page;
}

std::string RedirectAnswer(std::string_view location) {
  std::string answer = "HTTP/1.1 302 Found\r\nLocation: ";
  answer.append(location).append("\r\nContent-Length: 0\r\n").append(kFixedHeaders).append("\r\n");
  return answer;
}

}  // namespace onlineupload::platform
