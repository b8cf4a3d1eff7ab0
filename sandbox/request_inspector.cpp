// request_inspector.cpp - what the dashboard's request inspector shows: every request the emulated
// services received, with its answer's status and time, tokens, secrets and signatures masked.
#include "sandbox/request_inspector.h"

#include <algorithm>
#include <chrono>

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr size_t kBodyStart = 1024;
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

std::string PrintableStart(const std::string& body) {
  std::string start = body.substr(0, kBodyStart);
  for (char& c : start) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') c = '.';
    if (byte >= 0x7F) c = '.';
  }
  return start;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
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
  if (rest.find('=') == std::string::npos || ToLowerAscii(scheme) == "basic")
    return scheme + " " + Masked(rest);
  // OAuth 1.0a: each parameter stands on its own, comma-separated.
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

void RequestInspector::Record(const Request& request, int status, const std::string& service) {
  InspectedRequest entry;
  entry.timeMs = NowMs();
  entry.service = service;
  entry.secure = request.secure;
  entry.method = request.method;
  entry.host = request.Host();
  entry.target = request.path;
  if (!request.query.empty()) entry.target += "?" + MaskFormText(request.query);
  entry.status = status;
  for (const HeaderField& header : request.headers)
    entry.headers.push_back({header.name, MaskHeaderValue(header.name, header.value)});
  const std::string* type = request.Find("Content-Type");
  const bool form =
      type != nullptr &&
      ToLowerAscii(*type).find("application/x-www-form-urlencoded") != std::string::npos;
  const std::string start = PrintableStart(request.body);
  entry.bodyStart = form ? MaskFormText(start) : start;
  entry.bodyLength = request.bodyLength;
  std::lock_guard<std::mutex> lock(mutex);
  entry.number = ++recorded;
  entries.push_back(std::move(entry));
  while (entries.size() > capacity) entries.pop_front();
}

std::vector<InspectedRequest> RequestInspector::Entries() const {
  std::lock_guard<std::mutex> lock(mutex);
  return {entries.begin(), entries.end()};
}

uint64_t RequestInspector::Count() const {
  std::lock_guard<std::mutex> lock(mutex);
  return recorded;
}

}  // namespace onlineupload::sandbox
