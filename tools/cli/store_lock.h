// store_lock.h - the token store's lock: one command at a time reads, changes and writes the
// store, so that two sign-ins saved at once both stay.
#pragma once

#include <string>

#include "private_file.h"

namespace cli {

class StoreLock {
 public:
  // Waits for the exclusive lock on the lock file at path (made 0600 when missing, never through
  // a symbolic link) in the open directory. Throws Failure when it cannot be taken.
  StoreLock(const FileDescriptor& directory, const std::string& path);

 private:
  FileDescriptor fd;  // closing it lets the lock go
};

}  // namespace cli
