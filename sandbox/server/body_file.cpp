// body_file.cpp - a request body kept on disk: appended as it arrives, read at any offset.
#include "sandbox/server/body_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

namespace onlineupload::sandbox {
namespace {

// Keeps one request body in a uniquely named file that lives as long as its object. Appends go
// through the descriptor's own position and stop for good after the first failure, while reads
// name their offset and leave that position alone. Searching goes window by window and copying
// piece by piece, so a large body is not loaded whole.
constexpr size_t kScanChunk = 1u << 20;

bool WriteAll(int descriptor, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t put = ::write(descriptor, data, length);
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes counts as failure too, or the loop might never end.
    if (put <= 0) return false;
    data += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// Through a user-space buffer, where the kernel cannot copy between the two files itself.
bool CopyThroughBuffer(int from, uint64_t offset, uint64_t length, int to) {
  std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(length, kScanChunk)));
  while (length > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(length, buffer.size()));
    const ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // Nothing read means the file ended before length bytes were copied, which is a failure.
    if (got <= 0 || !WriteAll(to, buffer.data(), static_cast<size_t>(got))) return false;
    offset += static_cast<uint64_t>(got);
    length -= static_cast<uint64_t>(got);
  }
  return true;
}

}  // namespace

std::shared_ptr<BodyFile> BodyFile::Create(const std::string& directory) {
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  std::string pattern = directory + "/body-XXXXXX";
  // Replaces the X characters in pattern itself, so pattern then holds the path the destructor
  // removes.
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  return std::shared_ptr<BodyFile>(new BodyFile(descriptor, pattern));
}

BodyFile::BodyFile(int fileDescriptor, std::string filePath)
    : descriptor(fileDescriptor), path(std::move(filePath)) {}

BodyFile::~BodyFile() {
  ::close(descriptor);
  ::unlink(path.c_str());
}

bool BodyFile::Append(std::string_view bytes) {
  if (!ok) return false;
  ok = WriteAll(descriptor, bytes.data(), bytes.size());
  // Only whole appends count; after a failed one, stray bytes may lie beyond size, where reads do
  // not go.
  if (ok) size += bytes.size();
  return ok;
}

bool BodyFile::ReadAt(uint64_t offset, size_t length, std::string& out) const {
  // Clamps without wrapping below zero: with size 10, offset 8 and length 5 give 2 bytes, offset
  // 12 gives none.
  out.resize(static_cast<size_t>(std::min<uint64_t>(length, size - std::min(offset, size))));
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t got = ::pread(descriptor, out.data() + done, out.size() - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      out.resize(done);
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

uint64_t BodyFile::Find(std::string_view needle, uint64_t from, uint64_t limit) const {
  if (needle.empty()) return from <= size && from < limit ? from : UINT64_MAX;
  std::string window;
  // Consecutive windows overlap by one byte less than the needle, so no match falls between.
  const size_t step = std::max(kScanChunk, needle.size());
  // at < size is tested before the subtraction, which would otherwise wrap. A 4-byte needle is
  // sought in windows of 1 MiB + 3 bytes.
  for (uint64_t at = from; at < limit && at < size && size - at >= needle.size(); at += step) {
    if (!ReadAt(at, step + needle.size() - 1, window)) return UINT64_MAX;
    const size_t found = std::string_view(window).find(needle);
    if (found != std::string_view::npos) return at + found < limit ? at + found : UINT64_MAX;
  }
  return UINT64_MAX;
}

bool BodyFile::CopyRangeTo(uint64_t offset, uint64_t length, const std::string& target) const {
  // Written as a subtraction, because offset + length could overflow.
  if (offset > size || length > size - offset) return false;
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  loff_t in = static_cast<loff_t>(offset);
  uint64_t left = length;
  bool copied = true;
  while (left > 0) {
    // Advances in and the target's position, so the buffer copy can go on from the same place.
    const ssize_t moved = ::copy_file_range(descriptor, &in, out, nullptr, left, 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved <= 0) {
      // Not on this file system (or nothing moved): the rest goes through a buffer.
      copied = CopyThroughBuffer(descriptor, static_cast<uint64_t>(in), left, out);
      break;
    }
    left -= static_cast<uint64_t>(moved);
  }
  // close can report a delayed write error, so its result counts.
  return ::close(out) == 0 && copied;
}

}  // namespace onlineupload::sandbox
