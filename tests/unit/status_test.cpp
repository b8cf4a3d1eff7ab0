// status_test.cpp - the status and flag numbers hosts see are the published ones.
#include "base/status.h"

#include <gtest/gtest.h>

#include "onlineupload/onlineupload.h"

namespace onlineupload {
namespace {

TEST(StatusTest, NumbersAreThePublishedOnes) {
  EXPECT_EQ(E_FAIL, static_cast<OU_STATUS>(0x80004005u));
  EXPECT_EQ(E_INVALIDARG, static_cast<OU_STATUS>(0x80070057u));
  EXPECT_EQ(E_UPLOAD_CANCELLED, static_cast<OU_STATUS>(0x80040301u));
  EXPECT_EQ(kStatusOk, 0);
  EXPECT_EQ(kStatusNothingToDo, 1);
  EXPECT_EQ(kStatusFail, static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(kStatusInvalidArg, static_cast<int32_t>(0x80070057u));
  EXPECT_EQ(kStatusCancelled, static_cast<int32_t>(0x80040301u));
  EXPECT_EQ(kFlagTrue, 1);
  EXPECT_EQ(kFlagFalse, 0);
}

}  // namespace
}  // namespace onlineupload
