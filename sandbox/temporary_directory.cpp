// temporary_directory.cpp - a directory made for the sandbox's data and removed with everything in
// it.
#include "sandbox/temporary_directory.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace onlineupload::sandbox {

TemporaryDirectory::TemporaryDirectory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                        "/onlineupload-sandbox-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) != nullptr) path = buffer.data();
}

TemporaryDirectory::~TemporaryDirectory() {
  if (path.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

}  // namespace onlineupload::sandbox
