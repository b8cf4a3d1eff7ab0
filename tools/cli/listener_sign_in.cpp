// listener_sign_in.cpp - a sign-in that ends at the uploader's own loopback listener: the browser
// starts at the listener's short address and comes back to it, and the command asks the uploader
// until the sign-in has ended.
#include "listener_sign_in.h"

#include <cctype>
#include <iostream>
#include <thread>

#include "cancel_signal.h"
#include "failure.h"
#include "system_browser.h"
#include "wide_text.h"

namespace cli {
namespace {

constexpr std::string_view kLoopbackOrigin = "http://127.0.0.1:";
constexpr std::string_view kStartPath = "/sign-in";
constexpr std::chrono::milliseconds kPollInterval{100};

// "http://127.0.0.1:PORT" of an address on the loopback listener's host; empty for any other.
std::string LoopbackOrigin(const std::string& address) {
  if (!address.starts_with(kLoopbackOrigin)) return "";
  size_t end = kLoopbackOrigin.size();
  while (end < address.size() && std::isdigit(static_cast<unsigned char>(address[end]))) ++end;
  const size_t digits = end - kLoopbackOrigin.size();
  if (digits == 0 || digits > 5) return "";
  if (end < address.size() && address[end] != '/' && address[end] != '?') return "";
  return address.substr(0, end);
}

}  // namespace

bool IsListenerStartAddress(const std::string& address) {
  const std::string origin = LoopbackOrigin(address);
  return !origin.empty() && address.substr(origin.size()) == kStartPath;
}

bool ReachesListener(const std::string& address, const std::string& startAddress) {
  const std::string origin = LoopbackOrigin(address);
  return !origin.empty() && origin == LoopbackOrigin(startAddress);
}

bool AwaitListenerSignIn(IOnlineUploader& uploader, const ServiceInfo& service,
                         std::chrono::milliseconds time) {
  const WideText asking = ToWide("");
  const auto deadline = std::chrono::steady_clock::now() + time;
  while (true) {
    int32_t signedIn = 0;
    if (uploader.HandleRedirect(asking.c_str(), &signedIn) == 1) return signedIn == 1;
    if (CancelRequested()) throw Failure("sign-in cancelled", kExitCancelled);
    if (std::chrono::steady_clock::now() >= deadline)
      throw Failure(std::string("the ") + service.title + " sign-in did not come back in time");
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool SignInThroughListener(IOnlineUploader& uploader, const ServiceInfo& service,
                           const std::string& startAddress) {
  std::cerr << "Open this address in a browser on this computer and sign in to " << service.title
            << ":\n\n  " << startAddress
            << "\n\nThe browser comes back to this program when you are done (Ctrl-C gives up).\n";
  OpenInBrowser(startAddress);
  return AwaitListenerSignIn(uploader, service, kPersonSignInTime);
}

}  // namespace cli
