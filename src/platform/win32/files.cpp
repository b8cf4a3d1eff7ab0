// files.cpp - upload files, temporary files and path splitting over Win32 file handles.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/errors.h"
#include "platform/shared/path_name_start_internal.h"
#include "platform/win32/wide_text_internal.h"

namespace onlineupload::platform {
namespace {

// The classes keep a C runtime descriptor; it owns the Win32 handle it wraps.
constexpr int kNoDescriptor = -1;

HANDLE HandleOf(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }

void CloseDescriptor(int& descriptor) {
  if (descriptor != kNoDescriptor) {
    ::_close(descriptor);
    descriptor = kNoDescriptor;
  }
}

// Takes over handle; on failure closes it and leaves the last error.
bool AdoptHandle(HANDLE handle, int flags, int& descriptor) {
  int adopted = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (adopted < 0) {
    ::CloseHandle(handle);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return false;
  }
  descriptor = adopted;
  return true;
}

// A path with a U+0000 inside would name another file once it reaches the system.
bool IsUsablePath(std::u16string_view path) {
  if (path.find(u'\0') == std::u16string_view::npos) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

InputFile::InputFile() : descriptor(kNoDescriptor) {}

InputFile::~InputFile() { Close(); }

bool InputFile::Open(std::u16string_view path) {
  Close();
  if (!IsUsablePath(path)) return false;
  std::wstring name = ToSystemWide(path);
  HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // A pipe or a device ("NUL", "CON", a named pipe) is no file to upload: its size means nothing
  // and a read may wait forever.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return AdoptHandle(handle, _O_RDONLY | _O_BINARY, descriptor);
}

bool InputFile::IsOpen() const { return descriptor != kNoDescriptor; }

bool InputFile::Size(uint64_t& size) const {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  LARGE_INTEGER fileSize;
  if (!::GetFileSizeEx(HandleOf(descriptor), &fileSize)) return false;
  size = static_cast<uint64_t>(fileSize.QuadPart);
  return true;
}

// Fills the buffer unless the end of the file comes first.
bool InputFile::Read(void* buffer, uint32_t length, uint32_t& bytesRead) {
  bytesRead = 0;
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  char* target = static_cast<char*>(buffer);
  while (bytesRead < length) {
    DWORD got = 0;
    if (!::ReadFile(HandleOf(descriptor), target + bytesRead, length - bytesRead, &got, nullptr))
      return false;
    if (got == 0) break;
    bytesRead += got;
  }
  return true;
}

bool InputFile::Seek(uint64_t offset) {
  if (!IsOpen()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(HandleOf(descriptor), distance, nullptr, FILE_BEGIN) != 0;
}

void InputFile::Close() { CloseDescriptor(descriptor); }

TemporaryFile::TemporaryFile() : descriptor(kNoDescriptor) {}

TemporaryFile::~TemporaryFile() { Close(); }

// GetTempFileName creates the file in the user's temporary directory, which only that user
// reads; it takes the first three characters of the prefix.
bool TemporaryFile::Create(std::u16string_view prefix) {
  Close();
  path.clear();
  if (!IsUsablePath(prefix)) return false;
  wchar_t directory[MAX_PATH + 1];
  DWORD directoryLength = ::GetTempPathW(MAX_PATH + 1, directory);
  if (directoryLength == 0 || directoryLength > MAX_PATH) return false;
  wchar_t name[MAX_PATH];
  std::wstring widePrefix = ToSystemWide(prefix);
  if (::GetTempFileNameW(directory, widePrefix.c_str(), 0, name) == 0) return false;
  HANDLE handle = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = ::GetLastError();
    ::DeleteFileW(name);
    SetLastError(error);
    return false;
  }
  if (!AdoptHandle(handle, _O_WRONLY | _O_BINARY, descriptor)) {
    ::DeleteFileW(name);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return false;
  }
  path = FromSystemWide(std::wstring_view(name));
  return true;
}

bool TemporaryFile::Write(const void* data, uint32_t length) {
  if (descriptor == kNoDescriptor) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  const char* source = static_cast<const char*>(data);
  uint32_t written = 0;
  while (written < length) {
    DWORD put = 0;
    if (!::WriteFile(HandleOf(descriptor), source + written, length - written, &put, nullptr))
      return false;
    written += put;
  }
  return true;
}

void TemporaryFile::Close() { CloseDescriptor(descriptor); }

bool DeleteFileAt(std::u16string_view path) {
  if (!IsUsablePath(path)) return false;
  std::wstring name = ToSystemWide(path);
  return ::DeleteFileW(name.c_str()) != 0;
}

// Where the file's own name starts: after the last separator, or after a drive ("C:name").
size_t PathNameStart(std::u16string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return path.size() >= 2 && path[1] == u':' ? 2 : 0;
}

}  // namespace onlineupload::platform
