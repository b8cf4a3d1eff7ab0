// random_content.h - file contents of random bytes for upload tests, and a file read back whole
// to compare with them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace onlineupload::testing {

// A little over 3 MiB: more than the sandbox keeps of a request body in memory, so such an
// upload reaches the service through the body's file.
constexpr size_t kBeyondMemoryUploadSize = (3u << 20) + 12345;

// size bytes from a generator seeded with seed (the same bytes for the same seed).
std::string RandomContent(size_t size, uint64_t seed);

// Everything in the file at path; nullopt when it cannot be read.
std::optional<std::string> FileContent(const std::string& path);

}  // namespace onlineupload::testing
