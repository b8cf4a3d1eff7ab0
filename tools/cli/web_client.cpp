// web_client.cpp - the few page loads the command makes as a browser would (sign-in pages), over
// libcurl with the same connect-to and CA settings the library honours.
#include "web_client.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace cli {
namespace {

constexpr size_t kLargestPage = 4u << 20;

size_t CollectBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<std::string*>(target);
  if (body->size() + size * count > kLargestPage) return 0;
  body->append(data, size * count);
  return size * count;
}

// ONLINEUPLOAD_CONNECT_TO as curl's list, one HOST:PORT:CONNECT_HOST:CONNECT_PORT per entry.
curl_slist* ConnectToList() {
  const char* setting = std::getenv("ONLINEUPLOAD_CONNECT_TO");
  curl_slist* list = nullptr;
  if (setting == nullptr) return list;
  std::string text = setting;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string entry =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!entry.empty()) list = curl_slist_append(list, entry.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return list;
}

}  // namespace

WebPage FetchPage(const std::string& url, long timeoutSeconds) {
  WebPage page;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> connectTo(ConnectToList(),
                                                                        curl_slist_free_all);
  if (!curl) {
    page.error = "cannot start libcurl";
    return page;
  }
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // A sign-in's own listener is reached directly, as a browser does, never through a proxy.
  if (url.starts_with("http://127.0.0.1:")) curl_easy_setopt(handle, CURLOPT_NOPROXY, "127.0.0.1");
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, timeoutSeconds);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, "onlineupload-cli");
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &page.body);
  if (connectTo) curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connectTo.get());
  if (const char* ca = std::getenv("ONLINEUPLOAD_CA_BUNDLE"); ca != nullptr && ca[0] != 0)
    curl_easy_setopt(handle, CURLOPT_CAINFO, ca);
  char error[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = curl_easy_perform(handle);
  if (result != CURLE_OK) {
    page.error = error[0] != 0 ? error : curl_easy_strerror(result);
    page.transportError = result;
    return page;
  }
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &page.status);
  // The header as sent: a browser keeps the fragment, which curl's resolved form drops.
  curl_header* location = nullptr;
  if (curl_easy_header(handle, "Location", 0, CURLH_HEADER, -1, &location) == CURLHE_OK)
    page.location = location->value;
  return page;
}

std::string ResolveAddress(const std::string& base, const std::string& reference) {
  if (reference.find("://") != std::string::npos) return reference;
  const size_t schemeEnd = base.find("://");
  if (schemeEnd == std::string::npos) return reference;
  const size_t pathStart = base.find('/', schemeEnd + 3);
  const std::string origin = base.substr(0, pathStart);
  if (reference.starts_with("/")) return origin + reference;
  const std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  return origin + path.substr(0, path.find_last_of('/') + 1) + reference;
}

}  // namespace cli
