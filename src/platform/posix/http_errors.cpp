// http_errors.cpp - the libcurl result (and X509 verification result) to Windows error table.
#include <openssl/x509_vfy.h>

#include "platform/errors.h"
#include "platform/posix/http_errors_internal.h"

namespace onlineupload::platform {
namespace {

// Matches any verification result.
constexpr long kAnyVerifyResult = -1;

struct CurlErrorMapping {
  CURLcode code;
  long verifyResult;
  uint32_t error;
};

// First match wins, so the specific verification results of a code come before its catch-all.
// libcurl marks the result "unspecified" while a handshake runs and stores the real one only
// after its own host name check, so a failed verification that still reads "unspecified" (or
// "ok") is a chain that was accepted for a certificate of another host.
constexpr CurlErrorMapping kCurlErrorTable[] = {
    {CURLE_OUT_OF_MEMORY, kAnyVerifyResult, kErrorNotEnoughMemory},
    // The URLs built here always name http or https, so this is an answer without a status
    // line, which libcurl takes for HTTP/0.9 and refuses.
    {CURLE_UNSUPPORTED_PROTOCOL, kAnyVerifyResult, kErrorInvalidServerResponse},
    {CURLE_URL_MALFORMAT, kAnyVerifyResult, kErrorInvalidUrl},
    {CURLE_COULDNT_RESOLVE_PROXY, kAnyVerifyResult, kErrorNameNotResolved},
    {CURLE_COULDNT_RESOLVE_HOST, kAnyVerifyResult, kErrorNameNotResolved},
    {CURLE_COULDNT_CONNECT, kAnyVerifyResult, kErrorCannotConnect},
    {CURLE_OPERATION_TIMEDOUT, kAnyVerifyResult, kErrorTimeout},
    {CURLE_WEIRD_SERVER_REPLY, kAnyVerifyResult, kErrorInvalidServerResponse},
    {CURLE_BAD_CONTENT_ENCODING, kAnyVerifyResult, kErrorInvalidServerResponse},
    {CURLE_TOO_MANY_REDIRECTS, kAnyVerifyResult, kErrorInvalidServerResponse},
    {CURLE_HTTP2, kAnyVerifyResult, kErrorInvalidServerResponse},
    {CURLE_GOT_NOTHING, kAnyVerifyResult, kErrorConnectionAborted},
    {CURLE_PARTIAL_FILE, kAnyVerifyResult, kErrorConnectionAborted},
    {CURLE_SEND_ERROR, kAnyVerifyResult, kErrorConnectionAborted},
    {CURLE_RECV_ERROR, kAnyVerifyResult, kErrorConnectionReset},
    {CURLE_READ_ERROR, kAnyVerifyResult, kErrorInvalidParameter},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_OK, kErrorCertificateNameInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNSPECIFIED, kErrorCertificateNameInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_HOSTNAME_MISMATCH, kErrorCertificateNameInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_IP_ADDRESS_MISMATCH, kErrorCertificateNameInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_HAS_EXPIRED, kErrorCertificateDateInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_NOT_YET_VALID, kErrorCertificateDateInvalid},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT,
     kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN,
     kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT,
     kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY,
     kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE,
     kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, X509_V_ERR_CERT_UNTRUSTED, kErrorCertificateUntrusted},
    {CURLE_PEER_FAILED_VERIFICATION, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_ISSUER_ERROR, kAnyVerifyResult, kErrorCertificateUntrusted},
    {CURLE_SSL_CONNECT_ERROR, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_CERTPROBLEM, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_CIPHER, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_CACERT_BADFILE, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_ENGINE_NOTFOUND, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_ENGINE_SETFAILED, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_ENGINE_INITFAILED, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_SHUTDOWN_FAILED, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_CRL_BADFILE, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_INVALIDCERTSTATUS, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_SSL_CLIENTCERT, kAnyVerifyResult, kErrorSecureFailure},
    {CURLE_USE_SSL_FAILED, kAnyVerifyResult, kErrorSecureFailure},
};

}  // namespace

uint32_t ErrorFromCurl(CURLcode code, long verifyResult) {
  for (const CurlErrorMapping& mapping : kCurlErrorTable) {
    if (mapping.code == code &&
        (mapping.verifyResult == kAnyVerifyResult || mapping.verifyResult == verifyResult)) {
      return mapping.error;
    }
  }
  return kErrorInternetInternal;
}

}  // namespace onlineupload::platform
