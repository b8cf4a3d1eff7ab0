// random_content.cpp - file contents of random bytes for upload tests, and a file read back whole
// to compare with them.
#include "support/random_content.h"

#include <fstream>
#include <iterator>
#include <random>

namespace onlineupload::testing {

std::string RandomContent(size_t size, uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string content(size, '\0');
  for (char& c : content) c = static_cast<char>(random());
  return content;
}

std::optional<std::string> FileContent(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return std::nullopt;
  return content;
}

}  // namespace onlineupload::testing
