// http_errors_internal.h - translation of libcurl results into the Windows error numbers hosts see.
#pragma once

#include <curl/curl.h>

#include <cstdint>

namespace onlineupload::platform {

// Numbers the HTTP backend reports that the public list of error numbers does not name.
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInternetInternal = 12004;
inline constexpr uint32_t kErrorIncorrectHandleState = 12019;

// The Windows number for a failed transfer. verifyResult is the X509 verification result of
// the peer's chain (CURLINFO_SSL_VERIFYRESULT); it tells apart the certificate failures that
// libcurl reports under one code.
uint32_t ErrorFromCurl(CURLcode code, long verifyResult);

}  // namespace onlineupload::platform
