// video_ids_test.cpp - the sandbox's video ids, handed out to uploads that finish at the same
// moment: no id twice, even before either video is stored.
#include <gtest/gtest.h>

#include <barrier>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/store.h"
#include "support/local_servers.h"

namespace onlineupload::sandbox {
namespace {

// One-digit ids: nine exist, so nine requests at once must use up every one of them.
TEST(SandboxVideoIds, IdsHandedOutAtOnceDifferBeforeAnyVideoIsStored) {
  onlineupload::testing::TemporaryDirectory directory;
  SandboxStore store(directory.Path());
  constexpr int kIds = 9;
  std::vector<std::string> ids(kIds);
  std::barrier together(kIds);
  std::vector<std::thread> threads;
  for (int i = 0; i < kIds; ++i) {
    threads.emplace_back([&, i] {
      together.arrive_and_wait();
      ids[i] = store.NewNumericId(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), size_t{kIds});

  // An id the service makes itself is claimed the same way, and a stored video's id is taken.
  EXPECT_TRUE(store.ReserveVideoId("x1a2b3c"));
  EXPECT_FALSE(store.ReserveVideoId("x1a2b3c"));
  StoredVideo video;
  video.service = "svc";
  video.id = "x9z8y7w";
  ASSERT_TRUE(store.AddVideo(video, "bytes"));
  EXPECT_FALSE(store.ReserveVideoId("x9z8y7w"));
}

}  // namespace
}  // namespace onlineupload::sandbox
