// vimeo_settings.h - what the emulated Vimeo knows: its hosts, the demo consumer, lifetimes,
// the signature clock window and the demo accounts.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "sandbox/store.h"

namespace onlineupload::sandbox::vimeo {

inline constexpr const char* kServiceName = "vimeo";
inline constexpr const char* kSiteHost = "vimeo.com";
inline constexpr const char* kUploadHost = "upload.vimeo.com";
inline constexpr const char* kHomePage = "http://vimeo.com/";
inline constexpr const char* kConfirmedPath = "/oauth/confirmed";

// The one registered consumer: the library's built-in defaults.
struct Consumer {
  std::string key;
  std::string secret;
  std::string name;
};
const Consumer& DemoConsumer();

// A signed request's timestamp may differ from the sandbox's clock by this much either way.
inline constexpr std::chrono::seconds kTimestampWindow{300};
inline constexpr std::chrono::seconds kRequestTokenLifetime{3600};
inline constexpr std::chrono::seconds kVerifierLifetime{600};

std::vector<Account> DemoAccounts();

// Lower-case hexadecimal text of length characters from OpenSSL's generator.
std::string RandomHex(size_t length);

}  // namespace onlineupload::sandbox::vimeo
