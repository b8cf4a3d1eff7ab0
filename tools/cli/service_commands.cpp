// service_commands.cpp - limits and categories: what the account may upload and which
// categories the service offers.
#include "service_commands.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "failure.h"
#include "json_line.h"
#include "operations.h"
#include "sign_in.h"
#include "token_store.h"
#include "uploader_handle.h"

namespace cli {
namespace {

std::string Seconds(double seconds) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f s", seconds);
  return text;
}

std::string Bytes(double bytes) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f bytes (%s)", bytes,
                ByteSize(static_cast<uint64_t>(bytes)).c_str());
  return text;
}

}  // namespace

int Limits(const ServiceInfo& service, const CommandOptions& options) {
  ConsoleProgress sink;
  UploaderHandle uploader(service, sink, options.credentials);
  if (service.limitsNeedSignIn) {
    TokenStore store;
    if (KeepsRefreshToken(service)) store.Load();
    EnsureSignedIn(uploader, KeepsRefreshToken(service) ? &store : nullptr, options.signIn);
  }
  const UploadLimits limits = ReadLimits(uploader);
  if (options.json) {
    nlohmann::json json = {
        {"service", service.name}, {"max_bytes", nullptr}, {"max_seconds", nullptr}};
    if (limits.maxBytes) json["max_bytes"] = *limits.maxBytes;
    if (limits.maxSeconds) json["max_seconds"] = *limits.maxSeconds;
    std::cout << JsonLine(json) << "\n";
    return kExitSuccess;
  }
  std::cout << "largest file:   " << (limits.maxBytes ? Bytes(*limits.maxBytes) : "no limit given")
            << "\nlongest video:  "
            << (limits.maxSeconds ? Seconds(*limits.maxSeconds) : "no limit given") << "\n";
  return kExitSuccess;
}

int Categories(const ServiceInfo& service, const CommandOptions& options) {
  ConsoleProgress sink;
  UploaderHandle uploader(service, sink, options.credentials);
  const auto categories = ReadCategories(uploader);
  if (!categories) {
    if (options.json) {
      std::cout << JsonLine({{"service", service.name}, {"categories", nullptr}}) << "\n";
    } else {
      std::cout << service.title << " has no categories.\n";
    }
    return kExitSuccess;
  }
  if (options.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const Category& category : *categories)
      list.push_back({{"id", category.id}, {"name", category.name}});
    std::cout << JsonLine({{"service", service.name}, {"categories", list}}) << "\n";
    return kExitSuccess;
  }
  for (const Category& category : *categories)
    std::cout << category.id << "\t" << category.name << "\n";
  if (categories->empty()) std::cout << service.title << " listed no categories.\n";
  return kExitSuccess;
}

}  // namespace cli
