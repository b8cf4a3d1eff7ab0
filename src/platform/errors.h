// errors.h - the thread's last error number, in the Windows numbering that hosts see on every OS.
#pragma once

#include <cstdint>

namespace onlineupload::platform {

enum ErrorNumber : uint32_t {
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorReadFault = 30,
  kErrorSharingViolation = 32,
  kErrorInvalidParameter = 87,
  kErrorFileTooLarge = 223,
  kErrorTimeout = 12002,
  kErrorInvalidUrl = 12005,
  kErrorOperationCancelled = 12017,
  kErrorNameNotResolved = 12007,
  kErrorCannotConnect = 12029,
  kErrorConnectionAborted = 12030,
  kErrorConnectionReset = 12031,
  kErrorCertificateDateInvalid = 12037,
  kErrorCertificateNameInvalid = 12038,
  kErrorCertificateUntrusted = 12045,
  kErrorSecureFailure = 12157,
  kErrorHeaderNotFound = 12150,
  kErrorInvalidServerResponse = 12152,
};

// The number left by the latest failing platform call on this thread.
uint32_t LastError();
void SetLastError(uint32_t error);

// A system error in status form: 0x80070000 with the low 16 bits of a positive error, the
// error itself otherwise.
inline int32_t StatusFromError(int32_t error) {
  return error > 0 ? static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu))
                   : error;
}

inline int32_t LastErrorStatus() { return StatusFromError(static_cast<int32_t>(LastError())); }

}  // namespace onlineupload::platform
