// temporary_directory.h - a directory made for the sandbox's data and removed with everything in
// it.
#pragma once

#include <string>

namespace onlineupload::sandbox {

class TemporaryDirectory {
 public:
  TemporaryDirectory();  // under $TMPDIR or /tmp; Path() is empty when that fails
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

}  // namespace onlineupload::sandbox
