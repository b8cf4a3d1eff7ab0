// thread_test.cpp - ThreadHandle: exit codes, repeated joins, Running, ids and joining on
// destruction.
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

namespace onlineupload::platform {
namespace {

TEST(ThreadHandleTest, JoinReturnsTheExitCodeEveryTime) {
  ThreadHandle handle;
  EXPECT_FALSE(handle.Started());
  EXPECT_FALSE(handle.Running());
  uint32_t id = 0;
  ASSERT_TRUE(handle.Start([] { return 0x80070005u; }, id));
  EXPECT_TRUE(handle.Started());
  EXPECT_EQ(handle.Join(), 0x80070005u);
  EXPECT_EQ(handle.Join(), 0x80070005u);
  EXPECT_TRUE(handle.Started()) << "a joined thread still counts as started";
  EXPECT_FALSE(handle.Running());
}

TEST(ThreadHandleTest, RunningUntilTheBodyReturns) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  ThreadHandle handle;
  uint32_t id = 0;
  ASSERT_TRUE(handle.Start(
      [released] {
        released.wait();
        return 7u;
      },
      id));
  EXPECT_TRUE(handle.Running());
  release.set_value();
  EXPECT_EQ(handle.Join(), 7u);
  EXPECT_FALSE(handle.Running());
}

TEST(ThreadHandleTest, IdIsSetBeforeTheBodyRunsAndDiffersBetweenThreads) {
  std::set<uint32_t> ids;
  for (int i = 0; i < 4; ++i) {
    ThreadHandle handle;
    uint32_t id = 0;
    std::atomic<uint32_t> seenInside{0};
    ASSERT_TRUE(handle.Start(
        [&] {
          seenInside = id;
          return 0u;
        },
        id));
    handle.Join();
    EXPECT_NE(id, 0u);
    EXPECT_EQ(seenInside.load(), id);
    ids.insert(id);
  }
  EXPECT_EQ(ids.size(), 4u);
}

TEST(ThreadHandleTest, OneHandleStartsOneThread) {
  ThreadHandle handle;
  uint32_t id = 0;
  ASSERT_TRUE(handle.Start([] { return 1u; }, id));
  uint32_t secondId = 0;
  EXPECT_FALSE(handle.Start([] { return 2u; }, secondId));
  EXPECT_EQ(handle.Join(), 1u);
}

TEST(ThreadHandleTest, DestructionWaitsForTheBody) {
  std::atomic<bool> finished{false};
  {
    ThreadHandle handle;
    uint32_t id = 0;
    ASSERT_TRUE(handle.Start(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          finished = true;
          return 0u;
        },
        id));
  }
  EXPECT_TRUE(finished.load());
}

TEST(ThreadHandleTest, ThrowingBodyEndsWithFailure) {
  ThreadHandle handle;
  uint32_t id = 0;
  ASSERT_TRUE(handle.Start([]() -> uint32_t { throw std::runtime_error("boom"); }, id));
  EXPECT_EQ(handle.Join(), 0x80004005u);
}

// An owner released from inside its own thread (say, from a completion callback) must neither
// wait for itself nor leave the thread writing into freed memory.
TEST(ThreadHandleTest, BodyMayJoinAndDestroyItsOwnHandle) {
  // Everything the body touches is owned by the body, since it outlives this test's frame.
  auto* handle = new ThreadHandle;
  auto startReturned = std::make_shared<std::promise<void>>();
  auto joinedInside = std::make_shared<std::promise<uint32_t>>();
  std::shared_future<void> mayProceed = startReturned->get_future().share();
  std::future<uint32_t> joinResult = joinedInside->get_future();
  uint32_t id = 0;
  ASSERT_TRUE(handle->Start(
      [handle, mayProceed, joinedInside] {
        mayProceed.wait();
        uint32_t joined = handle->Join();
        delete handle;
        joinedInside->set_value(joined);
        return 5u;
      },
      id));
  startReturned->set_value();
  EXPECT_EQ(joinResult.get(), 0u) << "nothing to wait for on the thread itself";
}

TEST(ThreadHandleTest, JoinWithoutStartReturnsAtOnce) {
  ThreadHandle handle;
  EXPECT_EQ(handle.Join(), 0u);
  EXPECT_FALSE(handle.Started());
}

}  // namespace
}  // namespace onlineupload::platform
