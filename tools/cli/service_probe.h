// service_probe.h - why a service call that the library reports only as failed did fail: a GET
// of an address on the same host tells whether the service answers at all, and what, in the
// words the library's statuses use.
#pragma once

#include <string>

namespace cli {

struct ProbeResult {
  bool answered = false;
  long httpStatus = 0;  // when answered
  // "accounts.google.com did not answer: cannot connect to upload host
  // (ERROR_INTERNET_CANNOT_CONNECT, 0x80072EFD)", or "gdata.youtube.com answered HTTP 404".
  std::string account;
};

ProbeResult ProbeAddress(const std::string& address);

// A path segment for an address: every byte but the unreserved ones percent-encoded.
std::string EncodeSegment(const std::string& text);

}  // namespace cli
