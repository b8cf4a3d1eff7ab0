// private_file.cpp - the token store's files read only when they are the user's own: a directory
// and a file owned by the user and writable by no one else, never through a symbolic link, and
// of a bounded size.
#include "private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "failure.h"

namespace cli {
namespace {

std::string Mode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

std::string Name(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The refusal of a file or directory that others could have written, as ssh words it: what is
// wrong, that it is not used, and the command that mends it.
void CheckOwnership(const struct stat& info, const std::string& what, const std::string& path,
                    const char* chmodMode) {
  if (info.st_uid != getuid()) {
    throw Failure("bad owner of " + what + " " + path + ": it belongs to user " +
                  std::to_string(info.st_uid) + ", not to you, so it is not used; move it away " +
                  "and sign in again, or make it yours (`chown " + std::to_string(getuid()) + " " +
                  path + "`)");
  }
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Failure("bad permissions on " + what + " " + path + ": mode " + Mode(info.st_mode) +
                  " lets others write it, so it is not used; make it private with `chmod " +
                  chmodMode + " " + path + "`");
  }
}

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

FileDescriptor::~FileDescriptor() {
  if (fd >= 0) close(fd);
}

FileDescriptor OpenPrivateDirectory(const std::string& directory) {
  FileDescriptor fd(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return FileDescriptor();
    if (errno == ENOTDIR)
      throw Failure("the token store's directory " + directory +
                    " is not a directory; move it away and sign in again");
    throw Failure(SystemError("cannot open the token store's directory", directory));
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0)
    throw Failure(SystemError("cannot inspect the token store's directory", directory));
  CheckOwnership(info, "the token store's directory", directory, "700");
  return fd;
}

std::optional<std::string> ReadPrivateFile(const FileDescriptor& directory, const std::string& path,
                                           size_t limit) {
  const FileDescriptor fd(
      openat(directory.Get(), Name(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    if (errno == ELOOP) {
      throw Failure("the token store " + path +
                    " is a symbolic link, which is not followed; remove it (`rm " + path +
                    "`) and sign in again");
    }
    throw Failure(SystemError("cannot read the token store", path));
  }
  struct stat info {};
  if (fstat(fd.Get(), &info) != 0)
    throw Failure(SystemError("cannot inspect the token store", path));
  if (!S_ISREG(info.st_mode)) {
    throw Failure("the token store " + path +
                  " is not a regular file, so it is not used; move it away and sign in again");
  }
  CheckOwnership(info, "the token store", path, "600");
  std::string text;
  char chunk[65536];
  while (text.size() <= limit) {
    const ssize_t n = read(fd.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(SystemError("cannot read the token store", path));
    if (n == 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  if (text.size() > limit) text.resize(limit + 1);
  return text;
}

}  // namespace cli
