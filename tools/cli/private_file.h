// private_file.h - the token store's files read only when they are the user's own: a directory
// and a file owned by the user and writable by no one else, never through a symbolic link, and
// of a bounded size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace cli {

// A file descriptor closed when it goes out of scope; -1 holds nothing.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd; }

 private:
  int fd;
};

// Opens the directory; holds nothing when it does not exist. Throws Failure, saying how to mend
// it, when it is not a directory, belongs to another user or is writable by group or others.
FileDescriptor OpenPrivateDirectory(const std::string& directory);

// Reads name in the directory, at most limit + 1 bytes (so a caller can tell a larger file);
// nullopt when there is no such file. Throws Failure, saying how to mend it, for a symbolic
// link, something that is not a regular file, a file of another user or one writable by group or
// others.
std::optional<std::string> ReadPrivateFile(const FileDescriptor& directory, const std::string& path,
                                           size_t limit);

}  // namespace cli
