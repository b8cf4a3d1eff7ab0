// secret_masking.cpp - how the dashboard shows a request without its secrets: sensitive values
// in queries, forms, JSON and multipart bodies and Authorization-like headers masked.
#include "sandbox/secret_masking.h"

#include <cctype>

#include "sandbox/multipart.h"
#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr const char* kMask = "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2";  // four bullets

bool IsSensitiveName(std::string name) {
  name = ToLowerAscii(name);
  for (const char* word :
       {"token", "secret", "signature", "code", "verifier", "password", "key", "nonce"}) {
    if (name.find(word) != std::string::npos) return true;
  }
  return false;
}

std::string Masked(const std::string& value) {
  return value.empty() ? value : std::string(kMask) + "(" + std::to_string(value.size()) + ")";
}

// "a=1&b=2" with the sensitive values masked; the text's other bytes stay as they are.
std::string MaskPairs(const std::string& text, char separator) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    const std::string field = text.substr(start, end - start);
    const size_t equals = field.find('=');
    if (equals != std::string::npos && IsSensitiveName(field.substr(0, equals))) {
      std::string value = field.substr(equals + 1);
      const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
      if (quoted) value = value.substr(1, value.size() - 2);
      out +=
          field.substr(0, equals + 1) + (quoted ? "\"" : "") + Masked(value) + (quoted ? "\"" : "");
    } else {
      out += field;
    }
    if (end == text.size()) break;
    out += separator;
    start = end + 1;
  }
  return out;
}

// Schemes whose credentials are a list of name="value" parameters rather than one token.
bool HasParameterList(const std::string& scheme, const std::string& rest) {
  const std::string lower = ToLowerAscii(scheme);
  return (lower == "oauth" || lower == "digest") && rest.find("=\"") != std::string::npos;
}

// The end of the JSON string whose opening quote is at start (past its closing quote), or the
// text's end when it is cut short.
size_t JsonStringEnd(const std::string& text, size_t start) {
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return text.size();
}

size_t SkipSpaces(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The end of a value other than a string, object or array (a number, true, false, null).
size_t JsonScalarEnd(const std::string& text, size_t at) {
  while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
         !std::isspace(static_cast<unsigned char>(text[at])))
    ++at;
  return at;
}

// The name a part's Content-Disposition gives (empty for none) and whether it carries a file.
struct PartName {
  std::string name;
  bool file = false;
};

PartName NameOfPart(const std::string& head) {
  const std::string lower = ToLowerAscii(head);
  PartName part;
  part.file = lower.find("filename=") != std::string::npos;
  for (size_t at = lower.find("name=\""); at != std::string::npos;
       at = lower.find("name=\"", at + 1)) {
    if (at == 0 || (lower[at - 1] != ';' && lower[at - 1] != ' ')) continue;  // not filename=
    const size_t start = at + 6;
    const size_t end = head.find('"', start);
    if (end != std::string::npos) part.name = head.substr(start, end - start);
    break;
  }
  return part;
}

}  // namespace

std::string MaskFormText(const std::string& text) { return MaskPairs(text, '&'); }

std::string MaskHeaderValue(const std::string& name, const std::string& value) {
  const std::string lower = ToLowerAscii(name);
  if (lower == "cookie" || lower == "set-cookie") return Masked(value);
  if (lower == "x-gdata-key") return MaskPairs(value, ',');
  if (lower != "authorization" && lower != "proxy-authorization") return value;
  const size_t space = value.find(' ');
  if (space == std::string::npos) return Masked(value);
  const std::string scheme = value.substr(0, space);
  const std::string rest = value.substr(space + 1);
  if (!HasParameterList(scheme, rest)) return scheme + " " + Masked(rest);
  // OAuth 1.0a, Digest: each parameter stands on its own, comma-separated.
  std::string out = scheme + " ";
  size_t start = 0;
  while (start < rest.size()) {
    size_t comma = rest.find(',', start);
    if (comma == std::string::npos) comma = rest.size();
    std::string part = rest.substr(start, comma - start);
    const size_t lead = part.find_first_not_of(' ');
    const std::string spaces = part.substr(0, lead == std::string::npos ? part.size() : lead);
    out += spaces + MaskPairs(part.substr(spaces.size()), '&');
    if (comma < rest.size()) out += ",";
    start = comma + 1;
  }
  return out;
}

std::string MaskJsonText(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] != '"') {
      out += text[at++];
      continue;
    }
    const size_t end = JsonStringEnd(text, at);
    out += text.substr(at, end - at);
    const std::string name = text.substr(at + 1, end >= at + 2 ? end - at - 2 : 0);
    at = end;
    const size_t colon = SkipSpaces(text, at);
    if (colon >= text.size() || text[colon] != ':' || !IsSensitiveName(name)) continue;
    const size_t valueStart = SkipSpaces(text, colon + 1);
    if (valueStart >= text.size() || text[valueStart] == '{' || text[valueStart] == '[') continue;
    out += text.substr(at, valueStart - at);
    if (text[valueStart] == '"') {
      const size_t valueEnd = JsonStringEnd(text, valueStart);
      const bool closed = valueEnd - valueStart >= 2 && text[valueEnd - 1] == '"';
      out += "\"" + Masked(text.substr(valueStart + 1, valueEnd - valueStart - (closed ? 2 : 1))) +
             (closed ? "\"" : "");
      at = valueEnd;
    } else {
      const size_t valueEnd = JsonScalarEnd(text, valueStart);
      out += Masked(text.substr(valueStart, valueEnd - valueStart));
      at = valueEnd;
    }
  }
  return out;
}

std::string MaskMultipartText(const std::string& text, const std::string& boundary) {
  const std::string delimiter = "--" + boundary;
  std::string out;
  size_t at = 0;
  while (true) {
    const size_t headStart = text.find(delimiter, at);
    const size_t headEnd =
        headStart == std::string::npos ? headStart : text.find("\r\n\r\n", headStart);
    if (headEnd == std::string::npos) break;
    const size_t contentStart = headEnd + 4;
    const size_t next = text.find("\r\n" + delimiter, contentStart);
    const size_t contentEnd = next == std::string::npos ? text.size() : next;
    const PartName part = NameOfPart(text.substr(headStart, headEnd - headStart));
    out += text.substr(at, contentStart - at);
    const std::string content = text.substr(contentStart, contentEnd - contentStart);
    out += !part.file && IsSensitiveName(part.name) ? Masked(content) : content;
    at = contentEnd;
  }
  return out + text.substr(at);
}

std::string MaskBodyText(const std::string& text, const std::string& contentType) {
  const std::string type = ToLowerAscii(contentType);
  if (type.find("application/x-www-form-urlencoded") != std::string::npos)
    return MaskFormText(text);
  if (type.find("json") != std::string::npos) return MaskJsonText(text);
  std::string error;
  if (const auto boundary = MultipartBoundary(contentType, &error))
    return MaskMultipartText(text, *boundary);
  return text;
}

}  // namespace onlineupload::sandbox
