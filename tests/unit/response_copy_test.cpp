// response_copy_test.cpp - the size protocol hosts read an upload's answer with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/uploader_base.h"
#include "support/guarded_buffer.h"

namespace onlineupload {
namespace {

TEST(ResponseCopyTest, SizeQueriesCopiesAndTruncation) {
  struct Case {
    bool withBuffer;
    uint32_t size;
    uint32_t sizeAfter;
    const char* written;  // the text up to the first terminator
  };
  const std::string answer = "{\"id\":\"42\"}";  // 11 bytes
  const Case cases[] = {
      {false, 99, 12, ""},  // a null buffer asks for the length plus terminator
      {true, 0, 12, ""},    // so does a zero size
      {true, 1, 1, ""},     // room for the terminator only
      {true, 5, 5, "{\"id"}, {true, 12, 12, "{\"id\":\"42\"}"}, {true, 64, 64, "{\"id\":\"42\"}"},
  };
  for (const Case& c : cases) {
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    uint32_t size = c.size;
    UploaderBase::CopyResponse(answer, c.withBuffer ? buffer : nullptr, &size);
    EXPECT_EQ(size, c.sizeAfter) << c.size;
    if (c.withBuffer && c.size > 0) {
      EXPECT_STREQ(buffer, c.written) << c.size;
      EXPECT_EQ(buffer[c.size - 1], 0) << c.size;
    } else {
      EXPECT_EQ(buffer[0], 'x') << "nothing written";
    }
  }
}

// Sizes one short of the answer, exactly its length plus terminator, and one more: the copy stays
// inside the size the host gave.
TEST(ResponseCopyTest, NothingWrittenPastTheGivenSize) {
  const std::string answer = "{\"id\":\"42\"}";  // 11 bytes
  for (uint32_t given : {1u, 11u, 12u, 13u}) {
    SCOPED_TRACE(given);
    testing::GuardedBuffer<char> buffer(given, 'x');
    uint32_t size = given;
    UploaderBase::CopyResponse(answer, buffer.Data(), &size);
    EXPECT_EQ(size, given);
    const size_t copied = std::min<size_t>(answer.size(), given - 1);
    EXPECT_EQ(std::string(buffer.Data(), copied), answer.substr(0, copied));
    EXPECT_EQ(buffer[copied], 0);
    EXPECT_EQ(buffer[given - 1], 0);
    EXPECT_TRUE(buffer.GuardIntact());
  }
}

}  // namespace
}  // namespace onlineupload
