// request_inspector.cpp - what the dashboard's request inspector shows: every request the emulated
// services received, with its answer's status and time, tokens, secrets and signatures masked.
#include "sandbox/request_inspector.h"

#include <chrono>

namespace onlineupload::sandbox {
namespace {

constexpr size_t kBodyStart = 1024;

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
  entry.bodyStart = MaskBodyText(PrintableStart(request.body), type != nullptr ? *type : "");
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
