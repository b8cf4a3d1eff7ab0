// errors.cpp - the last error is the system's own: its numbers already are the Windows ones.
#include "platform/errors.h"

#include <windows.h>

namespace onlineupload::platform {

uint32_t LastError() { return ::GetLastError(); }

void SetLastError(uint32_t error) { ::SetLastError(error); }

}  // namespace onlineupload::platform
