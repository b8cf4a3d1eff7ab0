// crypto.cpp - MD5 and SHA-256 from CryptoAPI: a verification-only provider context per digest.
#include "platform/crypto.h"

// windows.h first: wincrypt.h builds on its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace onlineupload::platform {
namespace {

// Releases what was obtained, on every way out.
struct ProviderScope {
  HCRYPTPROV provider = 0;
  HCRYPTHASH hash = 0;
  ~ProviderScope() {
    if (hash != 0) ::CryptDestroyHash(hash);
    if (provider != 0) ::CryptReleaseContext(provider, 0);
  }
};

// CryptHashData takes a 32-bit length; longer inputs go in several parts.
bool HashAll(HCRYPTHASH hash, const void* data, size_t length) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  do {
    DWORD part = length > 0x40000000u ? 0x40000000u : static_cast<DWORD>(length);
    if (!::CryptHashData(hash, bytes, part, 0)) return false;
    bytes += part;
    length -= part;
  } while (length > 0);
  return true;
}

}  // namespace

Md5Outcome ComputeMd5(const void* data, size_t length, uint8_t digest[16]) {
  ProviderScope scope;
  if (!::CryptAcquireContextW(&scope.provider, nullptr, nullptr, PROV_RSA_FULL,
                              CRYPT_VERIFYCONTEXT | CRYPT_MACHINE_KEYSET))
    return Md5Outcome::kAcquireFailed;
  if (!::CryptCreateHash(scope.provider, CALG_MD5, 0, 0, &scope.hash))
    return Md5Outcome::kCreateHashFailed;
  if (!HashAll(scope.hash, data, length)) return Md5Outcome::kHashDataFailed;
  BYTE value[16];
  DWORD valueLength = sizeof value;
  if (!::CryptGetHashParam(scope.hash, HP_HASHVAL, value, &valueLength, 0) || valueLength != 16)
    return Md5Outcome::kGetHashFailed;
  for (int i = 0; i < 16; ++i) digest[i] = value[i];
  return Md5Outcome::kOk;
}

// SHA-256 needs the AES provider type; the RSA-only one has no such algorithm.
bool ComputeSha256(const void* data, size_t length, uint8_t digest[32]) {
  ProviderScope scope;
  if (!::CryptAcquireContextW(&scope.provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    return false;
  if (!::CryptCreateHash(scope.provider, CALG_SHA_256, 0, 0, &scope.hash)) return false;
  if (!HashAll(scope.hash, data, length)) return false;
  BYTE value[32];
  DWORD valueLength = sizeof value;
  if (!::CryptGetHashParam(scope.hash, HP_HASHVAL, value, &valueLength, 0) || valueLength != 32)
    return false;
  for (int i = 0; i < 32; ++i) digest[i] = value[i];
  return true;
}

}  // namespace onlineupload::platform
