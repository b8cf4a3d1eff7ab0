// body_file.h - a request body kept on disk instead of in memory: written once as it arrives,
// then read at any offset (thread-safe once written); the file goes with the last owner.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace onlineupload::sandbox {

class BodyFile {
 public:
  // A new, empty file with a unique name in directory (created when missing); null on failure.
  static std::shared_ptr<BodyFile> Create(const std::string& directory);
  ~BodyFile();  // closes and removes the file
  BodyFile(const BodyFile&) = delete;
  BodyFile& operator=(const BodyFile&) = delete;

  bool Append(std::string_view bytes);  // false when the disk refuses (then Ok() is false)
  bool Ok() const { return ok; }
  uint64_t Size() const { return size; }
  const std::string& Path() const { return path; }

  // Up to length bytes from offset (fewer at the end of the file), into out.
  bool ReadAt(uint64_t offset, size_t length, std::string& out) const;
  // Offset of the first needle at or after from and before limit, or UINT64_MAX; reads through
  // a bounded buffer.
  uint64_t Find(std::string_view needle, uint64_t from, uint64_t limit = UINT64_MAX) const;
  // Writes length bytes from offset into the file at target (replacing it), in the kernel
  // where it can.
  bool CopyRangeTo(uint64_t offset, uint64_t length, const std::string& target) const;

 private:
  BodyFile(int descriptor, std::string path);

  int descriptor;
  std::string path;
  uint64_t size = 0;
  bool ok = true;
};

}  // namespace onlineupload::sandbox
