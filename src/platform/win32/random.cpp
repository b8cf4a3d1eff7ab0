// random.cpp - random bytes from the system's preferred generator (BCryptGenRandom).
#include "platform/random.h"

// windows.h first: bcrypt.h builds on its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

namespace onlineupload::platform {

bool RandomBytes(void* buffer, size_t length) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const ULONG part = length > 0x40000000u ? 0x40000000u : static_cast<ULONG>(length);
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    out += part;
    length -= part;
  }
  return true;
}

}  // namespace onlineupload::platform
