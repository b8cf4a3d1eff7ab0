// crypto.h - MD5 from the platform's cryptographic provider.
#pragma once

#include <cstddef>
#include <cstdint>

namespace onlineupload::platform {

// Which provider step failed, if any.
enum class Md5Outcome { kOk, kAcquireFailed, kCreateHashFailed, kHashDataFailed, kGetHashFailed };

Md5Outcome ComputeMd5(const void* data, size_t length, uint8_t digest[16]);

}  // namespace onlineupload::platform
