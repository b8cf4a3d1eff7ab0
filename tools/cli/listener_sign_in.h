// listener_sign_in.h - a sign-in that ends at the uploader's own loopback listener: the browser
// starts at the listener's short address and comes back to it, and the command asks the uploader
// (HandleRedirect with an empty text) until the sign-in has ended.
#pragma once

#include <onlineupload/onlineupload.h>

#include <chrono>
#include <string>

#include "service_table.h"

namespace cli {

// How long a person has in the browser: a little beyond the listener's own ten minutes, after
// which the uploader ends the sign-in itself.
inline constexpr std::chrono::milliseconds kPersonSignInTime{11 * 60 * 1000};

// Whether the sign-in address is a listener's start address, http://127.0.0.1:PORT/sign-in.
bool IsListenerStartAddress(const std::string& address);

// Whether address is served by the listener whose start address is given (same origin).
bool ReachesListener(const std::string& address, const std::string& startAddress);

// Asks the uploader every 100 ms whether its listener has received the service's redirect;
// returns the signedIn flag once the sign-in ended. Throws Failure on Ctrl-C and when time
// runs out.
bool AwaitListenerSignIn(IOnlineUploader& uploader, const ServiceInfo& service,
                         std::chrono::milliseconds time);

// A person signs in in the system browser (or wherever the printed address is opened).
bool SignInThroughListener(IOnlineUploader& uploader, const ServiceInfo& service,
                           const std::string& startAddress);

}  // namespace cli
