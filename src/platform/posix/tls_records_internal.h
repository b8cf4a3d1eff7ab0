// tls_records_internal.h - the size of the TLS records an upload is cut into.
#pragma once

#include <curl/curl.h>

namespace onlineupload::platform {

// Plaintext bytes per TLS record: 64 short of the 16 KiB maximum. OpenSSL copies each record's
// plaintext into its own buffer before encrypting it; records of 16 KiB start at the same place
// modulo 4 KiB in the send buffer, so where that place lies 1-63 bytes behind OpenSSL's buffer
// every copy runs many times slower on some processors. 64 bytes less moves each record's start
// by 64, so at most one record in 64 of a long write copies at such a distance, whatever the
// addresses.
inline constexpr long kTlsRecordPlaintextBytes = 16384 - 64;

// Has the transfer's TLS connections cut their records at kTlsRecordPlaintextBytes when libcurl
// speaks TLS through the OpenSSL this library is built with; otherwise leaves them alone.
CURLcode ShapeTlsRecords(CURL* easy);

}  // namespace onlineupload::platform
