// http_transfer_setup.cpp - the libcurl options of one transfer: HTTP/1.1, no redirects, no
// cookies, no headers of libcurl's own beyond Host, User-Agent and Content-Length, verified TLS.
#include "platform/posix/http_text_internal.h"
#include "platform/posix/http_transfer_setup_internal.h"
#include "platform/posix/tls_records_internal.h"

namespace onlineupload::platform {
namespace {

// Larger than libcurl's 64 KiB default, so a big Write goes out in fewer rounds: each round
// costs libcurl's loop and, over TLS, one write that starts its records where the buffer starts.
constexpr long kUploadBufferSize = 1024 * 1024;

// Appends the caller's lines, then empty ones that remove what libcurl would add by itself.
bool AppendHeaderLines(const TransferSetup& setup, CurlStringList& headers) {
  bool hasExpect = false;
  bool hasAccept = false;
  bool hasContentType = false;
  for (const std::string& line : setup.headerLines) {
    hasExpect = hasExpect || HasHeaderName(line, "Expect");
    hasAccept = hasAccept || HasHeaderName(line, "Accept");
    hasContentType = hasContentType || HasHeaderName(line, "Content-Type");
    if (!headers.Append(CurlHeaderLine(line))) return false;
  }
  // libcurl would wait for "100 Continue" before a large body unless the caller asked for it.
  if (!hasExpect && !headers.Append("Expect:")) return false;
  if (!hasAccept && !headers.Append("Accept:")) return false;
  if (!hasContentType && !headers.Append("Content-Type:")) return false;
  return true;
}

bool AppendConnectTo(const TransferSetup& setup, CurlStringList& connectTo) {
  for (const std::string& entry : setup.environment.connectTo) {
    if (!connectTo.Append(entry)) return false;
  }
  return true;
}

CURLcode SetMethod(CURL* easy, const TransferSetup& setup) {
  CURLcode result = CURLE_OK;
  if (setup.hasBody) {
    result = curl_easy_setopt(easy, CURLOPT_POST, 1L);
    if (!result) {
      result = curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                static_cast<curl_off_t>(setup.bodyLength));
    }
    if (!result && setup.verb != "POST") {
      result = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
    }
  } else if (setup.verb == "GET") {
    result = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (setup.verb == "HEAD") {
    result = curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    result = curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, setup.verb.c_str());
  }
  return result;
}

CURLcode SetCallbacks(CURL* easy, const TransferCallbacks& callbacks) {
  CURLcode result = curl_easy_setopt(easy, CURLOPT_READFUNCTION, callbacks.readBody);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_READDATA, callbacks.context);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, callbacks.writeBody);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_WRITEDATA, callbacks.context);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, callbacks.writeHeader);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_HEADERDATA, callbacks.context);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, callbacks.openSocket);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, callbacks.context);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, callbacks.closeSocket);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, callbacks.context);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, callbacks.connected);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_PREREQDATA, callbacks.context);
  return result;
}

CURLcode SetProtocol(CURL* easy, const TransferSetup& setup) {
  CURLcode result = curl_easy_setopt(easy, CURLOPT_URL, setup.url.c_str());
  if (!result && !setup.requestTarget.empty()) {
    result = curl_easy_setopt(easy, CURLOPT_REQUEST_TARGET, setup.requestTarget.c_str());
  }
  if (!result) result = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (!result) result = curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferSize);
  if (!result && !setup.agent.empty()) {
    result = curl_easy_setopt(easy, CURLOPT_USERAGENT, setup.agent.c_str());
  }
  if (!result) {
    result = curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                              static_cast<long>(setup.connectTimeoutMs));
  }
  return result;
}

CURLcode SetTls(CURL* easy, const TransferSetup& setup) {
  CURLcode result = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  if (!result) result = ShapeTlsRecords(easy);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!result && !setup.environment.caBundle.empty()) {
    // The bundle replaces the system store entirely: no certificate directory either.
    result = curl_easy_setopt(easy, CURLOPT_CAINFO, setup.environment.caBundle.c_str());
    if (!result) result = curl_easy_setopt(easy, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  return result;
}

}  // namespace

CurlStringList::~CurlStringList() { curl_slist_free_all(list); }

bool CurlStringList::Append(const std::string& text) {
  curl_slist* extended = curl_slist_append(list, text.c_str());
  if (!extended) return false;
  list = extended;
  return true;
}

void BuildTransferAddress(const std::string& host, uint16_t port, bool secure,
                          const std::string& target, TransferSetup& setup) {
  std::string base =
      std::string(secure ? "https://" : "http://") + UrlHost(host) + ":" + std::to_string(port);
  const bool urlCarriesTarget =
      target.empty() || (target.front() == '/' && target.find('#') == std::string::npos);
  setup.url = base + (target.empty() ? "/" : urlCarriesTarget ? target : "/");
  setup.requestTarget = urlCarriesTarget ? std::string() : target;
}

CURLcode ConfigureTransfer(CURL* easy, const TransferSetup& setup,
                           const TransferCallbacks& callbacks, TransferLists& lists) {
  if (!AppendHeaderLines(setup, lists.headers) || !AppendConnectTo(setup, lists.connectTo)) {
    return CURLE_OUT_OF_MEMORY;
  }
  CURLcode result = SetProtocol(easy, setup);
  if (!result) result = SetMethod(easy, setup);
  if (!result) result = SetCallbacks(easy, callbacks);
  if (!result) result = SetTls(easy, setup);
  if (!result) result = curl_easy_setopt(easy, CURLOPT_HTTPHEADER, lists.headers.Get());
  if (!result && lists.connectTo.Get()) {
    result = curl_easy_setopt(easy, CURLOPT_CONNECT_TO, lists.connectTo.Get());
  }
  return result;
}

}  // namespace onlineupload::platform
