// http_transfer_setup_internal.h - what one transfer sends, and the libcurl options that say so.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/posix/http_settings_internal.h"

namespace onlineupload::platform {

struct TransferSetup {
  std::string url;
  std::string requestTarget;  // set when the URL cannot carry the target exactly as given
  std::string verb;
  bool hasBody = false;  // a body (possibly empty) announced with Content-Length
  uint64_t bodyLength = 0;
  std::vector<std::string> headerLines;  // as the caller gave them (checked)
  std::string agent;
  uint32_t connectTimeoutMs = 0;
  HttpEnvironmentSettings environment;
};

// The transfer's callbacks, all called from inside libcurl on the driving thread.
struct TransferCallbacks {
  void* context = nullptr;
  curl_read_callback readBody = nullptr;
  curl_write_callback writeBody = nullptr;
  curl_write_callback writeHeader = nullptr;
  curl_opensocket_callback openSocket = nullptr;
  curl_closesocket_callback closeSocket = nullptr;
  curl_prereq_callback connected = nullptr;
};

// A curl_slist that frees itself; it must outlive the easy handle that uses it.
class CurlStringList {
 public:
  CurlStringList() = default;
  ~CurlStringList();
  CurlStringList(const CurlStringList&) = delete;
  CurlStringList& operator=(const CurlStringList&) = delete;
  bool Append(const std::string& text);
  curl_slist* Get() const { return list; }

 private:
  curl_slist* list = nullptr;
};

struct TransferLists {
  CurlStringList headers;
  CurlStringList connectTo;
};

// The URL for host, port and target, and the request target to force when the URL would not
// carry the target unchanged (a fragment, or a target not starting with '/').
void BuildTransferAddress(const std::string& host, uint16_t port, bool secure,
                          const std::string& target, TransferSetup& setup);

// Sets every option of the easy handle for setup; the lists receive what must stay alive.
CURLcode ConfigureTransfer(CURL* easy, const TransferSetup& setup,
                           const TransferCallbacks& callbacks, TransferLists& lists);

}  // namespace onlineupload::platform
