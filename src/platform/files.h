// files.h - reading upload files, writing temporary files, and splitting paths.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace onlineupload::platform {

// A file opened for shared reading. Wide paths are UTF-8 on disk. Failures leave the last error
// (2 not found, also for a pipe or device; 3 path not found; 5 access denied, also for a
// directory; 30 read fault).
class InputFile {
 public:
  InputFile();
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  bool Open(std::u16string_view path);  // an existing regular file only; never blocks
  bool IsOpen() const;
  bool Size(uint64_t& size) const;
  bool Read(void* buffer, uint32_t length, uint32_t& bytesRead);
  // The next Read starts offset bytes from the file's start.
  bool Seek(uint64_t offset);
  void Close();

 private:
  int descriptor;
};

// A new, uniquely named file (mode 0600) in the temporary directory.
class TemporaryFile {
 public:
  TemporaryFile();
  ~TemporaryFile();  // closes; does not delete
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool Create(std::u16string_view prefix);
  const std::u16string& Path() const { return path; }
  bool Write(const void* data, uint32_t length);
  void Close();

 private:
  int descriptor;
  std::u16string path;
};

bool DeleteFileAt(std::u16string_view path);

struct PathParts {
  std::u16string directory;  // with its trailing separator, empty when there is none
  std::u16string baseName;   // without extension
  std::u16string extension;  // with its leading dot, empty when there is none
};
PathParts SplitPath(std::u16string_view path);

// The file's own name: the last component of path by this system's path rules.
std::u16string FileNameOfPath(std::u16string_view path);

}  // namespace onlineupload::platform
