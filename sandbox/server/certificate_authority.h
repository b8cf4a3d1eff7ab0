// certificate_authority.h - OpenSSL work behind TestCertificates: a CA key and certificate, server
// certificates it signs, PEM files.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertificateFree {
  void operator()(X509* certificate) const { X509_free(certificate); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertificatePointer = std::unique_ptr<X509, CertificateFree>;

// Validity of a certificate relative to now, in seconds.
struct Validity {
  long notBefore = -3600;
  long notAfter = 30L * 24 * 3600;
};

class CertificateAuthority {
 public:
  // A new P-256 key and a self-signed CA certificate named commonName; null on failure.
  static std::unique_ptr<CertificateAuthority> Create(const std::string& commonName);

  // A new key and a certificate for the server names (DNS names or IPv4 addresses) signed by
  // this CA; both null on failure.
  bool Issue(const std::vector<std::string>& names, Validity validity, KeyPointer& key,
             CertificatePointer& certificate) const;

  const X509* Certificate() const { return certificate.get(); }

 private:
  KeyPointer key;
  CertificatePointer certificate;
};

bool WriteCertificatePem(const std::string& path, const X509* certificate);
bool WriteKeyPem(const std::string& path, const EVP_PKEY* key);  // file mode 0600

}  // namespace onlineupload::sandbox
