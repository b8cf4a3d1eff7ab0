// ca_bundle_test.cpp - ONLINEUPLOAD_CA_BUNDLE replaces the system's trusted CAs instead of adding
// to them: checked in a child process whose own mount namespace makes the test CA the system store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "net/multipart_poster.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

constexpr char kSystemDirectory[] = "/etc/ssl/certs";
constexpr char kSystemBundle[] = "/etc/ssl/certs/ca-certificates.crt";
constexpr int kSkipped = 77;
constexpr int kServerFailed = 2;
constexpr int kSystemStoreTrusted = 3;
constexpr int kBundleRequestArrived = 4;

bool WriteText(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// A directory laid out like the system's: the bundle file and the hashed link OpenSSL looks up.
bool MakeSystemDirectory(const std::string& caFile, const std::string& directory) {
  FILE* file = std::fopen(caFile.c_str(), "r");
  if (file == nullptr) return false;
  X509* ca = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (ca == nullptr) return false;
  char hashed[16];
  std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(ca));
  X509_free(ca);
  std::error_code error;
  std::filesystem::copy_file(caFile, directory + "/ca-certificates.crt", error);
  if (!error) std::filesystem::copy_file(caFile, directory + "/" + hashed, error);
  return !error;
}

// Becomes root of a new user namespace with a private mount table in which directory stands
// where the system's trusted CAs are.
bool TrustAsTheSystem(const std::string& directory) {
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  if (!WriteText("/proc/self/setgroups", "deny") ||
      !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
    return false;
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(directory.c_str(), kSystemDirectory, nullptr, MS_BIND, nullptr) == 0;
}

int32_t PostOnce() {
  UploadRequest request;
  request.SetAddress(u"https://upload.test/p");
  testing::RecordingSink sink;
  PostContext context(&sink);
  int32_t outcome[2] = {0, -1};
  return MultipartPoster().Post(context, request, outcome);
}

// In the child: 0 when the system store is trusted without a bundle and ignored with one. The
// server starts here, after the fork, so the parent forks with no thread that could hold a lock.
[[noreturn]] void RunChild(const sandbox::TestCertificates& certificates,
                           const std::string& systemDirectory, const std::string& otherCa) {
  if (!TrustAsTheSystem(systemDirectory)) _exit(kSkipped);
  sandbox::HttpServer::Options options;
  options.tls = true;
  options.certificateFile = certificates.CertificateFile();
  options.keyFile = certificates.KeyFile();
  sandbox::HttpServer server(options);
  if (!server.Start()) _exit(kServerFailed);
  ::setenv("ONLINEUPLOAD_CONNECT_TO",
           ("upload.test:443:127.0.0.1:" + std::to_string(server.Port())).c_str(), 1);
  ::unsetenv("ONLINEUPLOAD_CA_BUNDLE");
  if (PostOnce() != 0) _exit(kSkipped);  // this libcurl does not read the system bundle there
  ::setenv("ONLINEUPLOAD_CA_BUNDLE", otherCa.c_str(), 1);
  if (PostOnce() != static_cast<int32_t>(0x80072F0Du)) _exit(kSystemStoreTrusted);
  _exit(server.Requests().size() == 1 ? 0 : kBundleRequestArrived);
}

TEST(CaBundleTest, TheBundleReplacesTheSystemStore) {
  if (::access(kSystemBundle, F_OK) != 0) GTEST_SKIP() << "no system CA bundle here";
  testing::TemporaryDirectory directory, otherDirectory, systemDirectory;
  auto certificates =
      sandbox::TestCertificates::Generate(directory.Path(), {"upload.test"}, "server CA");
  auto other = sandbox::TestCertificates::Generate(otherDirectory.Path(), {"x.test"}, "other CA");
  ASSERT_TRUE(certificates && other);
  ASSERT_TRUE(MakeSystemDirectory(certificates->CaFile(), systemDirectory.Path()));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RunChild(*certificates, systemDirectory.Path(), other->CaFile());
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kSkipped)
    GTEST_SKIP() << "no user and mount namespace to stand in for the system store";
  ASSERT_NE(WEXITSTATUS(status), kServerFailed) << "the child's server did not start";
  EXPECT_NE(WEXITSTATUS(status), kSystemStoreTrusted)
      << "the system store was trusted although a bundle was given";
  EXPECT_NE(WEXITSTATUS(status), kBundleRequestArrived)
      << "a request made with the unrelated bundle reached the server";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace onlineupload
