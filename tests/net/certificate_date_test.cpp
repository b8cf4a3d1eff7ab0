// certificate_date_test.cpp - a server certificate outside its validity period is refused.
#include <gtest/gtest.h>

#include "net/multipart_poster.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

// Posts through MultipartPoster to a local TLS server whose certificate has either run out or not
// started yet, and expects both rounds to end in the same failure code. Each round builds its own
// directory, certificates and server, and the two scoped environment settings have to be in place
// before Post runs.
TEST(CertificateDateTest, ExpiredAndNotYetValidCertificatesAreRefused) {
  struct Case {
    const char* name;
    long notBefore;
    long notAfter;
  };
  // Taken as offsets from now, both windows leave out the present: one ends 3600 before it, the
  // other starts 3600 after it.
  for (const Case& c : {Case{"expired", -7200, -3600}, Case{"future", 3600, 7200}}) {
    testing::TemporaryDirectory directory;
    auto certificates = sandbox::TestCertificates::GenerateWithValidity(
        directory.Path(), {"upload.test"}, c.name, c.notBefore, c.notAfter);
    ASSERT_NE(certificates, nullptr);
    sandbox::HttpServer::Options options;
    options.tls = true;
    options.certificateFile = certificates->CertificateFile();
    options.keyFile = certificates->KeyFile();
    sandbox::HttpServer server(options);
    ASSERT_TRUE(server.Start());
    testing::ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO",
                                         "upload.test:443:127.0.0.1:" + std::to_string(server.Port()));
    // The CA file comes from the same generated set, so the dates are the only thing wrong.
    testing::ScopedEnvironment caBundle("ONLINEUPLOAD_CA_BUNDLE", certificates->CaFile());

    UploadRequest request;
    ASSERT_TRUE(request.SetAddress(u"https://upload.test/p"));
    testing::RecordingSink sink;
    PostContext context(&sink);
    int32_t outcome[2] = {0, -1};
    EXPECT_EQ(MultipartPoster().Post(context, request, outcome), static_cast<int32_t>(0x80072F05u))
        << c.name;
    EXPECT_TRUE(server.Requests().empty());
  }
}

}  // namespace
}  // namespace onlineupload
