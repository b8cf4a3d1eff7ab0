// http_memory_test.cpp - a large push-style upload through the platform HTTP client keeps the
// client's memory flat: the body is never gathered, whatever its size.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

constexpr char kHost[] = "sink.test";

// Resident memory of this process now, in KiB.
long ResidentKib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(HttpMemoryTest, WritingAQuarterGibibyteKeepsMemoryFlat) {
  // The server keeps only the first MiB of what it receives, so what grows would be the client.
  testing::LocalServers servers({kHost}, {}, true, 1 << 20);
  servers.SetHandler([](const sandbox::Request& request) {
    sandbox::Response response;
    response.body = std::to_string(request.bodyLength);
    return response;
  });
  constexpr uint32_t kBodySize = 256u << 20;
  constexpr uint32_t kBlockSize = 1u << 20;
  const std::string block(kBlockSize, 'm');

  platform::HttpSession session("MemoryTest");
  std::unique_ptr<platform::HttpRequest> request =
      session.Connect(kHost, 80, false)->OpenRequest("POST", "/sink");
  ASSERT_TRUE(request->BeginSend(kBodySize));
  uint32_t written = 0;
  ASSERT_TRUE(request->Write(block.data(), kBlockSize, written));
  const long startKib = ResidentKib();
  long largestGrowthKib = 0;
  for (uint32_t sent = kBlockSize; sent < kBodySize; sent += kBlockSize) {
    ASSERT_TRUE(request->Write(block.data(), kBlockSize, written)) << platform::LastError();
    ASSERT_EQ(written, kBlockSize);
    largestGrowthKib = std::max(largestGrowthKib, ResidentKib() - startKib);
  }
  ASSERT_TRUE(request->End()) << platform::LastError();
  char answer[32] = {};
  uint32_t bytesRead = 0;
  ASSERT_TRUE(request->Read(answer, sizeof answer - 1, bytesRead));
  EXPECT_EQ(std::string(answer, bytesRead), std::to_string(kBodySize));

  std::cout << "256 MiB upload: resident growth " << largestGrowthKib
            << " KiB, peak resident (ru_maxrss) " << PeakResidentKib() << " KiB\n";
  RecordProperty("residentGrowthKib", static_cast<int>(largestGrowthKib));
  RecordProperty("maxrssKib", static_cast<int>(PeakResidentKib()));
  // A client that held the body would grow by hundreds of MiB.
  EXPECT_LT(largestGrowthKib, 32 * 1024);
}

}  // namespace
}  // namespace onlineupload
