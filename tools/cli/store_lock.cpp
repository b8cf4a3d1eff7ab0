// store_lock.cpp - the token store's lock: one command at a time reads, changes and writes the
// store, so that two sign-ins saved at once both stay.
#include "store_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

#include "failure.h"

namespace cli {
namespace {

int OpenLockFile(const FileDescriptor& directory, const std::string& path) {
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const int fd =
      openat(directory.Get(), name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw Failure("cannot open the token store's lock " + path + ": " + std::strerror(errno));
  return fd;
}

}  // namespace

StoreLock::StoreLock(const FileDescriptor& directory, const std::string& path)
    : fd(OpenLockFile(directory, path)) {
  while (flock(fd.Get(), LOCK_EX) != 0) {
    if (errno != EINTR)
      throw Failure("cannot lock the token store's lock " + path + ": " + std::strerror(errno));
  }
}

}  // namespace cli
