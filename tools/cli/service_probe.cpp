// service_probe.cpp - why a service call that the library reports only as failed did fail: a GET
// of an address on the same host tells whether the service answers at all, and what, in the
// words the library's statuses use.
#include "service_probe.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>

#include "status_text.h"
#include "web_client.h"

namespace cli {
namespace {

constexpr long kProbeSeconds = 10;
constexpr uint32_t kSystemFacility = 0x80070000;

// libcurl's failures as the library's transport reports them (its WinINet error numbers).
std::string TransportStatus(int code) {
  struct Known {
    int curl;
    uint32_t error;
  };
  static const Known known[] = {
      {CURLE_COULDNT_RESOLVE_HOST, 12007}, {CURLE_COULDNT_RESOLVE_PROXY, 12007},
      {CURLE_COULDNT_CONNECT, 12029},      {CURLE_OPERATION_TIMEDOUT, 12002},
      {CURLE_GOT_NOTHING, 12030},          {CURLE_SEND_ERROR, 12030},
      {CURLE_RECV_ERROR, 12031},           {CURLE_WEIRD_SERVER_REPLY, 12152},
      {CURLE_SSL_CONNECT_ERROR, 12157},    {CURLE_PEER_FAILED_VERIFICATION, 12045},
      {CURLE_SSL_CACERT_BADFILE, 12045},
  };
  for (const Known& entry : known) {
    if (entry.curl == code)
      return DescribeStatus(static_cast<OU_STATUS>(kSystemFacility | entry.error));
  }
  return "transport error " + std::to_string(code);
}

std::string HttpMeaning(long status) {
  switch (status) {
    case 400:
      return " (bad request)";
    case 401:
      return " (not signed in)";
    case 403:
      return " (forbidden)";
    case 404:
      return " (not found)";
    case 429:
      return " (too many requests)";
    case 500:
      return " (server error)";
    case 502:
      return " (bad gateway)";
    case 503:
      return " (service unavailable)";
    case 504:
      return " (gateway timeout)";
    default:
      return "";
  }
}

std::string HostOf(const std::string& address) {
  const size_t start = address.find("://");
  const size_t from = start == std::string::npos ? 0 : start + 3;
  return address.substr(from, address.find_first_of("/?:", from) - from);
}

}  // namespace

ProbeResult ProbeAddress(const std::string& address) {
  const WebPage page = FetchPage(address, kProbeSeconds);
  ProbeResult result;
  const std::string host = HostOf(address);
  if (page.status == 0) {
    result.account =
        host + " did not answer: " + TransportStatus(page.transportError) + ": " + page.error;
    return result;
  }
  result.answered = true;
  result.httpStatus = page.status;
  result.account =
      host + " answered HTTP " + std::to_string(page.status) + HttpMeaning(page.status);
  return result;
}

std::string EncodeSegment(const std::string& text) {
  std::string encoded;
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char>(c);
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", c);
      encoded += escape;
    }
  }
  return encoded;
}

}  // namespace cli
