// errors.cpp - the thread-local last error and the errno to Windows error number table.
#include "platform/errors.h"

#include <cerrno>

#include "platform/posix/errors_internal.h"

namespace onlineupload::platform {
namespace {

thread_local uint32_t lastError = 0;

struct ErrnoMapping {
  int errnum;
  uint32_t error;
};

// One table for every backend, so a condition has the same number whichever call met it.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {ENAMETOOLONG, 206},  // ERROR_FILENAME_EXCED_RANGE
    {ELOOP, 1921},        // ERROR_CANT_RESOLVE_FILENAME
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EROFS, 19},  // ERROR_WRITE_PROTECT
    {EIO, kErrorReadFault},
    {EBUSY, kErrorSharingViolation},
    {ETXTBSY, kErrorSharingViolation},
    {EMFILE, 4},  // ERROR_TOO_MANY_OPEN_FILES
    {ENFILE, 4},
    {ENOMEM, 8},    // ERROR_NOT_ENOUGH_MEMORY
    {ENOSPC, 112},  // ERROR_DISK_FULL
    {EDQUOT, 112},
    {EFBIG, kErrorFileTooLarge},
    {EOVERFLOW, kErrorFileTooLarge},
    {EINVAL, kErrorInvalidParameter},
    {EBADF, kErrorInvalidHandle},
    {EEXIST, 80},  // ERROR_FILE_EXISTS
};

}  // namespace

uint32_t LastError() { return lastError; }

void SetLastError(uint32_t error) { lastError = error; }

uint32_t ErrorFromErrno(int errnum, uint32_t fallback) {
  for (const ErrnoMapping& mapping : kErrnoTable) {
    if (mapping.errnum == errnum) return mapping.error;
  }
  return fallback;
}

void SetLastErrorFromErrno(int errnum, uint32_t fallback) {
  SetLastError(ErrorFromErrno(errnum, fallback));
}

}  // namespace onlineupload::platform
