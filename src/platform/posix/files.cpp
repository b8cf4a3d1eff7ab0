// files.cpp - upload files, temporary files and path splitting over POSIX descriptors.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/posix/errors_internal.h"
#include "platform/shared/path_name_start_internal.h"

namespace onlineupload::platform {
namespace {

constexpr int kNoDescriptor = -1;

void CloseDescriptor(int& descriptor) {
  if (descriptor != kNoDescriptor) {
    ::close(descriptor);
    descriptor = kNoDescriptor;
  }
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string ParentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// POSIX says ENOENT both for a missing file and a missing directory on the way; Windows tells
// them apart, and hosts rely on the difference.
uint32_t OpenError(int errnum, const std::string& path) {
  if (errnum == ENOENT && (path.empty() || !IsDirectory(ParentDirectory(path))))
    return kErrorPathNotFound;
  return ErrorFromErrno(errnum, kErrorAccessDenied);
}

// Only a regular file has a size and content to upload. A directory opens for reading on POSIX
// but is refused as Windows refuses it; a pipe, socket or device is treated as no file at all.
uint32_t RefusalOfOpened(int descriptor) {
  struct stat info;
  if (::fstat(descriptor, &info) != 0) return ErrorFromErrno(errno, kErrorAccessDenied);
  if (S_ISREG(info.st_mode)) return 0;
  return S_ISDIR(info.st_mode) ? kErrorAccessDenied : kErrorFileNotFound;
}

bool ClearNonBlocking(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

std::string TemporaryDirectory() {
  const char* configured = std::getenv("TMPDIR");
  std::string directory = configured != nullptr && *configured != '\0' ? configured : "/tmp";
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

}  // namespace

InputFile::InputFile() : descriptor(kNoDescriptor) {}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(std::u16string_view path) {
  Close();
  std::string onDisk = ConvertWideToUtf8(path);
  // Non-blocking, so that a named pipe without a writer cannot hold the open up; the type of
  // what was opened decides before any read.
  int opened;
  do {
    opened = ::open(onDisk.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) {
    SetLastError(OpenError(errno, onDisk));
    return false;
  }
  const uint32_t refusal = RefusalOfOpened(opened);
  if (refusal != 0 || !ClearNonBlocking(opened)) {
    ::close(opened);
    SetLastError(refusal != 0 ? refusal : kErrorAccessDenied);
    return false;
  }
  descriptor = opened;
  return true;
}

bool InputFile::IsOpen() const { return descriptor != kNoDescriptor; }

bool InputFile::Size(uint64_t& size) const {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  struct stat info;
  if (::fstat(descriptor, &info) != 0) {
    SetLastErrorFromErrno(errno, kErrorReadFault);
    return false;
  }
  size = static_cast<uint64_t>(info.st_size);
  return true;
}

// Fills the buffer unless the end of the file comes first, as a Windows read of a disk file does.
bool InputFile::Read(void* buffer, uint32_t length, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  char* target = static_cast<char*>(buffer);
  while (bytesRead < length) {
    ssize_t got = ::read(descriptor, target + bytesRead, length - bytesRead);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      SetLastErrorFromErrno(errno, kErrorReadFault);
      return false;
    }
    if (got == 0) break;
    bytesRead += static_cast<uint32_t>(got);
  }
  return true;
}

bool InputFile::Seek(uint64_t offset) {
  if (!IsOpen()) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (::lseek(descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) {
    SetLastErrorFromErrno(errno, kErrorReadFault);
    return false;
  }
  return true;
}

void InputFile::Close() { CloseDescriptor(descriptor); }

TemporaryFile::TemporaryFile() : descriptor(kNoDescriptor) {}

TemporaryFile::~TemporaryFile() { Close(); }

bool TemporaryFile::Create(std::u16string_view prefix) {
  Close();
  path.clear();
  std::string pattern = TemporaryDirectory() + "/" + ConvertWideToUtf8(prefix) + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemp creates the file with mode 0600, so nobody else reads the metadata it carries.
  int created = ::mkostemp(name.data(), O_CLOEXEC);
  if (created < 0) {
    SetLastError(OpenError(errno, pattern));
    return false;
  }
  descriptor = created;
  path = ConvertUtf8ToWide(name.data());
  return true;
}

bool TemporaryFile::Write(const void* data, uint32_t length) {
  if (descriptor == kNoDescriptor) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  const char* source = static_cast<const char*>(data);
  uint32_t written = 0;
  while (written < length) {
    ssize_t put = ::write(descriptor, source + written, length - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      SetLastErrorFromErrno(errno, kErrorWriteFault);
      return false;
    }
    written += static_cast<uint32_t>(put);
  }
  return true;
}

void TemporaryFile::Close() { CloseDescriptor(descriptor); }

bool DeleteFileAt(std::u16string_view path) {
  std::string onDisk = ConvertWideToUtf8(path);
  if (::unlink(onDisk.c_str()) != 0) {
    SetLastError(OpenError(errno, onDisk));
    return false;
  }
  return true;
}

// Where the file's own name starts: after the last '/'.
size_t PathNameStart(std::u16string_view path) {
  size_t separator = path.find_last_of(u'/');
  return separator == std::u16string_view::npos ? 0 : separator + 1;
}

}  // namespace onlineupload::platform
