// tls_records.cpp - the size of the TLS records an upload is cut into.
#include <openssl/opensslv.h>
#include <openssl/ssl.h>

#include <string>
#include <string_view>

#include "platform/posix/tls_records_internal.h"

namespace onlineupload::platform {
namespace {

// libcurl hands over its own TLS library's context: only an OpenSSL of the same major version
// as ours may be told anything.
bool CurlSpeaksOurOpenSsl() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  if (info == nullptr || info->ssl_version == nullptr) return false;
  const std::string_view version = info->ssl_version;
  const std::string expected = "OpenSSL/" + std::to_string(OPENSSL_VERSION_MAJOR) + ".";
  return version.substr(0, expected.size()) == expected;
}

CURLcode SetRecordSize(CURL*, void* context, void*) {
  SSL_CTX_set_max_send_fragment(static_cast<SSL_CTX*>(context), kTlsRecordPlaintextBytes);
  return CURLE_OK;
}

}  // namespace

CURLcode ShapeTlsRecords(CURL* easy) {
  static const bool applicable = CurlSpeaksOurOpenSsl();
  if (!applicable) return CURLE_OK;
  const CURLcode result = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &SetRecordSize);
  // A libcurl without the option sends records of its own size: slower at worst, never wrong.
  return result == CURLE_NOT_BUILT_IN || result == CURLE_UNKNOWN_OPTION ? CURLE_OK : result;
}

}  // namespace onlineupload::platform
