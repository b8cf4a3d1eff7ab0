// certificate_authority_test.cpp - the sandbox's certificates: signatures every client can read.
#include "sandbox/server/certificate_authority.h"

#include <gtest/gtest.h>
#include <openssl/ec.h>

namespace onlineupload::sandbox {
namespace {

// Byte lengths of r and s in the certificate's ECDSA signature.
std::pair<int, int> SignatureHalves(const X509* certificate) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, certificate);
  const unsigned char* bytes = signature->data;
  ECDSA_SIG* halves = d2i_ECDSA_SIG(nullptr, &bytes, signature->length);
  if (halves == nullptr) return {0, 0};
  const std::pair<int, int> lengths{BN_num_bytes(ECDSA_SIG_get0_r(halves)),
                                    BN_num_bytes(ECDSA_SIG_get0_s(halves))};
  ECDSA_SIG_free(halves);
  return lengths;
}

// A signature with a short r or s (one in 128 if left to chance) is refused by Wine's
// certificate check; enough certificates here that chance alone would almost surely give one.
TEST(CertificateAuthorityTest, SignaturesAlwaysHaveFullLengthHalves) {
  const std::pair<int, int> full{32, 32};
  for (int round = 0; round < 400; ++round) {
    const auto authority = CertificateAuthority::Create("test CA");
    ASSERT_NE(authority, nullptr);
    ASSERT_EQ(SignatureHalves(authority->Certificate()), full) << "CA, round " << round;
    KeyPointer key;
    CertificatePointer certificate;
    ASSERT_TRUE(
        authority->Issue({"graph.facebook.com", "127.0.0.1"}, Validity{}, key, certificate));
    ASSERT_EQ(SignatureHalves(certificate.get()), full) << "server, round " << round;
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
