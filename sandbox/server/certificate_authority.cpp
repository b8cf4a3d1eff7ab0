// certificate_authority.cpp - OpenSSL work behind TestCertificates: a CA key and certificate,
// server certificates it signs, PEM files.
#include "sandbox/server/certificate_authority.h"

#include <arpa/inet.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>

namespace onlineupload::sandbox {
namespace {

KeyPointer NewKey() { return KeyPointer(EVP_EC_gen("P-256")); }

bool SetRandomSerial(X509* certificate) {
  BIGNUM* serial = BN_new();
  const bool ok = serial != nullptr &&
                  BN_rand(serial, 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
                  BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(certificate)) != nullptr;
  BN_free(serial);
  return ok;
}

bool AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) return false;
  const bool ok = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return ok;
}

// A certificate for subjectKey named commonName, not yet signed and without extensions.
CertificatePointer NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName,
                                  Validity validity) {
  CertificatePointer certificate(X509_new());
  if (!certificate || X509_set_version(certificate.get(), 2) != 1 ||
      !SetRandomSerial(certificate.get()) ||
      X509_gmtime_adj(X509_getm_notBefore(certificate.get()), validity.notBefore) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validity.notAfter) == nullptr ||
      X509_set_pubkey(certificate.get(), subjectKey) != 1) {
    return nullptr;
  }
  X509_NAME* name = X509_get_subject_name(certificate.get());
  if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                 reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                                 0) != 1) {
    return nullptr;
  }
  return certificate;
}

// True when both halves of the certificate's ECDSA signature take the key's whole length.
bool SignatureHasFullLengthHalves(const X509* certificate, const EVP_PKEY* key) {
  const ASN1_BIT_STRING* signature = nullptr;
  X509_get0_signature(&signature, nullptr, certificate);
  if (signature == nullptr) return false;
  const unsigned char* bytes = signature->data;
  ECDSA_SIG* halves = d2i_ECDSA_SIG(nullptr, &bytes, signature->length);
  if (halves == nullptr) return false;
  const int length = (EVP_PKEY_get_bits(key) + 7) / 8;
  const bool full = BN_num_bytes(ECDSA_SIG_get0_r(halves)) == length &&
                    BN_num_bytes(ECDSA_SIG_get0_s(halves)) == length;
  ECDSA_SIG_free(halves);
  return full;
}

// Signs with signerKey. Wine's certificate check reads an ECDSA signature as if r and s each
// filled the key's length, so a signature with a shorter r or s (about one in 128) fails there
// as "signature not valid" and every HTTPS request of that Windows client is refused. Signing
// again until both halves are full length keeps the certificates good for every client.
bool SignCertificate(X509* certificate, EVP_PKEY* signerKey) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    if (X509_sign(certificate, signerKey, EVP_sha256()) == 0) return false;
    if (SignatureHasFullLengthHalves(certificate, signerKey)) return true;
  }
  return false;
}

bool IsIpv4Address(const std::string& name) {
  in_addr address{};
  return inet_pton(AF_INET, name.c_str(), &address) == 1;
}

std::string SubjectAltNames(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ",";
    list += (IsIpv4Address(name) ? "IP:" : "DNS:") + name;
  }
  return list;
}

}  // namespace

std::unique_ptr<CertificateAuthority> CertificateAuthority::Create(const std::string& commonName) {
  auto authority = std::unique_ptr<CertificateAuthority>(new CertificateAuthority());
  authority->key = NewKey();
  if (!authority->key) return nullptr;
  authority->certificate =
      NewCertificate(authority->key.get(), commonName, Validity{-3600, 365L * 24 * 3600});
  X509* certificate = authority->certificate.get();
  if (certificate == nullptr ||
      X509_set_issuer_name(certificate, X509_get_subject_name(certificate)) != 1 ||
      !AddExtension(certificate, certificate, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(certificate, certificate, NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(certificate, certificate, NID_subject_key_identifier, "hash") ||
      !SignCertificate(certificate, authority->key.get())) {
    ERR_clear_error();
    return nullptr;
  }
  return authority;
}

bool CertificateAuthority::Issue(const std::vector<std::string>& names, Validity validity,
                                 KeyPointer& serverKey,
                                 CertificatePointer& serverCertificate) const {
  serverKey = NewKey();
  serverCertificate = serverKey && !names.empty()
                          ? NewCertificate(serverKey.get(), names.front(), validity)
                          : nullptr;
  X509* issued = serverCertificate.get();
  X509* issuer = certificate.get();
  if (issued == nullptr || X509_set_issuer_name(issued, X509_get_subject_name(issuer)) != 1 ||
      !AddExtension(issued, issuer, NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(issued, issuer, NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
      !AddExtension(issued, issuer, NID_ext_key_usage, "serverAuth") ||
      !AddExtension(issued, issuer, NID_subject_key_identifier, "hash") ||
      !AddExtension(issued, issuer, NID_authority_key_identifier, "keyid:always") ||
      !AddExtension(issued, issuer, NID_subject_alt_name, SubjectAltNames(names)) ||
      !SignCertificate(issued, key.get())) {
    ERR_clear_error();
    serverKey.reset();
    serverCertificate.reset();
    return false;
  }
  return true;
}

bool WriteCertificatePem(const std::string& path, const X509* certificate) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool ok = PEM_write_X509(file, const_cast<X509*>(certificate)) == 1;
  return std::fclose(file) == 0 && ok;
}

bool WriteKeyPem(const std::string& path, const EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  ::chmod(path.c_str(), 0600);
  const bool ok = PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
  return std::fclose(file) == 0 && ok;
}

// TestCertificates, declared in http_server.h, is a thin owner of the files made here.
struct TestCertificates::Impl {
  std::string caFile;
  std::string certificateFile;
  std::string keyFile;
};

namespace {

// A file-name stem from the CA's name, so several CAs can share a directory; a name ending in
// "CA" does not say it twice in "STEM-ca.pem".
std::string FileStem(const std::string& caName) {
  std::string stem;
  for (char c : caName) {
    stem += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
  }
  if (stem.size() > 3 && stem.ends_with("-ca")) stem.resize(stem.size() - 3);
  return stem.empty() ? "ca" : stem;
}

std::vector<std::string> ServerNames(const std::vector<std::string>& hosts) {
  std::vector<std::string> names = hosts;
  for (const char* always : {"localhost", "127.0.0.1"}) {
    bool present = false;
    for (const std::string& name : names) present = present || name == always;
    if (!present) names.push_back(always);
  }
  return names;
}

}  // namespace

TestCertificates::TestCertificates() : impl(std::make_unique<Impl>()) {}
TestCertificates::~TestCertificates() = default;

const std::string& TestCertificates::CaFile() const { return impl->caFile; }
const std::string& TestCertificates::CertificateFile() const { return impl->certificateFile; }
const std::string& TestCertificates::KeyFile() const { return impl->keyFile; }

std::unique_ptr<TestCertificates> TestCertificates::Generate(const std::string& directory,
                                                             const std::vector<std::string>& hosts,
                                                             const std::string& caName) {
  return GenerateWithValidity(directory, hosts, caName, -3600, 30L * 24 * 3600);
}

std::unique_ptr<TestCertificates> TestCertificates::GenerateWithValidity(
    const std::string& directory, const std::vector<std::string>& hosts, const std::string& caName,
    long notBeforeSeconds, long notAfterSeconds) {
  const auto authority = CertificateAuthority::Create(caName);
  KeyPointer key;
  CertificatePointer certificate;
  if (!authority ||
      !authority->Issue(ServerNames(hosts), Validity{notBeforeSeconds, notAfterSeconds}, key,
                        certificate)) {
    return nullptr;
  }
  auto files = std::unique_ptr<TestCertificates>(new TestCertificates());
  const std::string stem = directory + "/" + FileStem(caName);
  files->impl->caFile = stem + "-ca.pem";
  files->impl->certificateFile = stem + "-server.pem";
  files->impl->keyFile = stem + "-server-key.pem";
  if (!WriteCertificatePem(files->impl->caFile, authority->Certificate()) ||
      !WriteCertificatePem(files->impl->certificateFile, certificate.get()) ||
      !WriteKeyPem(files->impl->keyFile, key.get())) {
    return nullptr;
  }
  return files;
}

}  // namespace onlineupload::sandbox
