// related_body.cpp - a multipart/related body (RFC 2387), the form the data API's documentation
// gives for a direct upload: the Atom entry part, then the video part.
#include "sandbox/services/youtube/related_body.h"

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr std::string_view kCrlf = "\r\n";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The boundary parameter, quotes removed; empty when there is none.
std::string BoundaryOf(std::string_view contentType) {
  size_t at = ToLowerAscii(std::string(contentType)).find("boundary=");
  if (at == std::string::npos) return "";
  std::string_view value = contentType.substr(at + 9);
  value = value.substr(0, value.find(';'));
  value = Trimmed(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value.size() <= 70 ? std::string(value) : "";
}

std::string ContentTypeOf(std::string_view headers) {
  while (!headers.empty()) {
    const size_t end = headers.find(kCrlf);
    const std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        EqualsIgnoringCase(line.substr(0, colon), "Content-Type"))
      return std::string(Trimmed(line.substr(colon + 1)));
  }
  return "";
}

}  // namespace

RelatedBody ParseRelatedBody(std::string_view contentType, std::string_view body) {
  RelatedBody result;
  const std::string type =
      ToLowerAscii(std::string(Trimmed(contentType.substr(0, contentType.find(';')))));
  const std::string boundary = BoundaryOf(contentType);
  if (type != "multipart/related" || boundary.empty()) {
    result.error = "Content-Type is not multipart/related with a boundary";
    return result;
  }
  const std::string delimiter = "--" + boundary;
  if (!body.starts_with(delimiter + "\r\n")) {
    result.error = "the body does not begin with the boundary";
    return result;
  }
  std::string_view rest = body.substr(delimiter.size() + 2);
  const std::string separator = "\r\n" + delimiter;
  for (;;) {
    const size_t end = rest.find(separator);
    const size_t blank = rest.find("\r\n\r\n");
    const bool noHeaders = rest.starts_with(kCrlf);
    if (end == std::string_view::npos ||
        (!noHeaders && (blank == std::string_view::npos || blank > end))) {
      result.error = "a part without headers and content, or no close delimiter";
      return result;
    }
    const size_t contentStart = noHeaders ? 2 : blank + 4;
    result.parts.push_back(RelatedPart{ContentTypeOf(rest.substr(0, contentStart)),
                                       rest.substr(contentStart, end - contentStart)});
    rest = rest.substr(end + separator.size());
    if (rest.starts_with("--")) break;
    if (!rest.starts_with(kCrlf)) {
      result.error = "malformed delimiter";
      return result;
    }
    rest.remove_prefix(2);
  }
  return result;
}

}  // namespace onlineupload::sandbox::youtube
