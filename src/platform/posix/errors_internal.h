// errors_internal.h - translation of errno values into the Windows error numbers hosts see.
#pragma once

#include <cstdint>

namespace onlineupload::platform {

// Numbers the POSIX backend reports that the public list of error numbers does not name.
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorWriteFault = 29;

// The Windows number for errnum; fallback when the table has no entry for it.
uint32_t ErrorFromErrno(int errnum, uint32_t fallback);

// SetLastError(ErrorFromErrno(errnum, fallback)).
void SetLastErrorFromErrno(int errnum, uint32_t fallback);

}  // namespace onlineupload::platform
