// resumable_memory_test.cpp - a 2 GiB file sent to an upload session, cut halfway and resumed,
// streams through a bounded amount of memory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "base/status.h"
#include "net/resumable_transfer.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/peak_memory.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr uint64_t kFileSize = 2ull << 30;

// A Google session that counts the bytes it gets instead of keeping them.
sandbox::Response CountingSession(const sandbox::Request& request, std::atomic<uint64_t>& held) {
  const std::string* range = request.Find("Content-Range");
  if (range != nullptr && !range->starts_with("bytes */")) held += request.bodyLength;
  sandbox::Response response;
  if (held == kFileSize) return response;
  response.status = 308;
  if (held > 0) response.headers.push_back({"Range", "bytes=0-" + std::to_string(held - 1)});
  return response;
}

TEST(ResumableMemoryTest, TwoGibibytesCutAndResumedUseBoundedMemory) {
  // Sanitizers keep freed blocks in quarantine, which says nothing about the engine's memory.
  if (kSanitized) GTEST_SKIP() << "memory figures are taken from the plain build";
  testing::TemporaryDirectory files;
  testing::LocalServers servers({"sessions.test"}, {}, true, /*bodyLimit=*/64 * 1024);
  std::atomic<uint64_t> held{0};
  servers.SetHandler(
      [&held](const sandbox::Request& request) { return CountingSession(request, held); });
  sandbox::Fault cut;
  cut.kind = sandbox::Fault::Kind::kCutAfterBytes;
  cut.bytes = kFileSize / 2;
  servers.Plain().InjectFault("/session", cut);

  const std::string path = files.Path() + "/sparse.mp4";
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kFileSize)), 0);
  close(fd);

  UploadSession session;
  session.url = "http://sessions.test/session?upload_id=xa1";
  session.filePath = platform::ConvertUtf8ToWide(path);
  RetryPolicy policy;
  policy.firstWaitMs = 1;
  ResumableTransfer transfer(policy);
  testing::RecordingSink sink;
  PostContext context(&sink);
  int32_t outcome[2] = {0, -1};

  const testing::PeakMemoryWatch watch;
  ASSERT_EQ(transfer.Send(context, session, outcome), kStatusOk);
  const std::optional<uint64_t> growth = watch.PeakGrowth();

  EXPECT_EQ(outcome[1], 200);
  EXPECT_EQ(held.load(), kFileSize);
  EXPECT_EQ(servers.Plain().Requests().size(), 3u);
  if (!growth) GTEST_SKIP() << "this system does not tell the peak resident memory";
  EXPECT_LT(*growth, 16u << 20) << "peak resident memory rose by " << (*growth >> 20) << " MiB";
}

}  // namespace
}  // namespace onlineupload
