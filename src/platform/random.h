// random.h - bytes from the system's cryptographic random source, for sign-in secrets.
#pragma once

#include <cstddef>

namespace onlineupload::platform {

// Fills buffer with length unpredictable bytes; false when the source failed (buffer then
// undefined: use none of it).
bool RandomBytes(void* buffer, size_t length);

}  // namespace onlineupload::platform
