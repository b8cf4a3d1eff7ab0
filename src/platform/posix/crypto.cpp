// crypto.cpp - MD5 and SHA-256 through OpenSSL's EVP digest interface.
#include "platform/crypto.h"

#include <openssl/evp.h>

#include <memory>

namespace onlineupload::platform {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

Md5Outcome ComputeMd5(const void* data, size_t length, uint8_t digest[16]) {
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  if (!context) return Md5Outcome::kAcquireFailed;
  if (EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
    return Md5Outcome::kCreateHashFailed;
  if (length > 0 && EVP_DigestUpdate(context.get(), data, length) != 1)
    return Md5Outcome::kHashDataFailed;
  unsigned char value[EVP_MAX_MD_SIZE];
  unsigned int valueLength = 0;
  if (EVP_DigestFinal_ex(context.get(), value, &valueLength) != 1 || valueLength != 16)
    return Md5Outcome::kGetHashFailed;
  for (unsigned int i = 0; i < 16; ++i) digest[i] = value[i];
  return Md5Outcome::kOk;
}

bool ComputeSha256(const void* data, size_t length, uint8_t digest[32]) {
  unsigned int valueLength = 0;
  unsigned char value[EVP_MAX_MD_SIZE];
  if (EVP_Digest(data, length, value, &valueLength, EVP_sha256(), nullptr) != 1 ||
      valueLength != 32)
    return false;
  for (unsigned int i = 0; i < 32; ++i) digest[i] = value[i];
  return true;
}

}  // namespace onlineupload::platform
