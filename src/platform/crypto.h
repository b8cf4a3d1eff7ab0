// crypto.h - MD5 and SHA-256 from the platform's cryptographic provider.
#pragma once

#include <cstddef>
#include <cstdint>

namespace onlineupload::platform {

// Which provider step failed, if any.
enum class Md5Outcome { kOk, kAcquireFailed, kCreateHashFailed, kHashDataFailed, kGetHashFailed };

Md5Outcome ComputeMd5(const void* data, size_t length, uint8_t digest[16]);

// The SHA-256 digest of data; false when the provider failed (digest then undefined).
bool ComputeSha256(const void* data, size_t length, uint8_t digest[32]);

}  // namespace onlineupload::platform
