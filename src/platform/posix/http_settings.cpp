// http_settings.cpp - reads the HTTP client's environment settings at the start of each request.
#include <cstdlib>

#include "platform/posix/http_settings_internal.h"

namespace onlineupload::platform {
namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

bool IsSpace(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text, size_t begin, size_t end) {
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::vector<std::string> SplitConnectToList(const std::string& list) {
  std::vector<std::string> entries;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(',', begin);
    if (end == std::string::npos) end = list.size();
    std::string entry = Trimmed(list, begin, end);
    if (!entry.empty()) entries.push_back(std::move(entry));
    begin = end + 1;
  }
  return entries;
}

HttpEnvironmentSettings ReadHttpEnvironmentSettings() {
  HttpEnvironmentSettings settings;
  settings.caBundle = EnvironmentValue("ONLINEUPLOAD_CA_BUNDLE");
  settings.connectTo = SplitConnectToList(EnvironmentValue("ONLINEUPLOAD_CONNECT_TO"));
  settings.stallTimeoutMs = ParseStallTimeout(EnvironmentValue("ONLINEUPLOAD_STALL_TIMEOUT_MS"));
  return settings;
}

}  // namespace onlineupload::platform
