// large_upload_test.cpp - a 1 GiB file streams through a bounded amount of memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <string>

#include "base/status.h"
#include "net/multipart_poster.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

// Peak resident memory in KiB since the last reset.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(LargeUploadTest, OneGibibyteSparseFileUsesBoundedMemory) {
  // Sanitizers keep freed blocks in quarantine, which says nothing about the uploader's memory.
  if (kSanitized) GTEST_SKIP() << "memory figures are taken from the plain build";
  testing::TemporaryDirectory files;
  testing::LocalServers servers({"upload.test"}, {}, true, /*bodyLimit=*/64 * 1024);
  servers.SetHandler([](const sandbox::Request& request) {
    sandbox::Response response;
    response.body = std::to_string(request.bodyLength);
    return response;
  });
  const std::string path = files.Path() + "/sparse.mp4";
  const uint64_t size = 1ull << 30;
  int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  close(fd);

  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/sink"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(path), u"application/octet-stream");
  testing::RecordingSink sink;
  PostContext context(&sink);
  int32_t outcome[2] = {0, -1};

  ResetPeakResident();
  const long before = PeakResidentKiB();
  ASSERT_EQ(MultipartPoster().Post(context, request, outcome), kStatusOk);
  const long growth = PeakResidentKiB() - before;

  EXPECT_EQ(outcome[1], 200);
  EXPECT_GT(std::stoull(context.responseText), size);
  std::cout << "peak resident growth for a 1 GiB upload: " << growth << " KiB\n";
  RecordProperty("peak_resident_growth_kib", std::to_string(growth));
  // A block is a count of bytes read straight into the transport's buffer: the growth must
  // follow neither the file size nor the block size (up to 16 MiB).
  EXPECT_LT(growth, 8 * 1024);
}

}  // namespace
}  // namespace onlineupload
