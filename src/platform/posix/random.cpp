// random.cpp - random bytes from the kernel's getrandom, which blocks until the pool is seeded.
#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>

namespace onlineupload::platform {

bool RandomBytes(void* buffer, size_t length) {
  unsigned char* out = static_cast<unsigned char*>(buffer);
  while (length > 0) {
    const ssize_t got = ::getrandom(out, length, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace onlineupload::platform
