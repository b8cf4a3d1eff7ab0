// response_copy_test.cpp - the size protocol hosts read an upload's answer with.
#include <gtest/gtest.h>

#include <cstring>

#include "core/uploader_base.h"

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
      {true, 5, 5, "{\"id"},
      {true, 12, 12, "{\"id\":\"42\"}"},
      {true, 64, 64, "{\"id\":\"42\"}"},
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

}  // namespace
}  // namespace onlineupload
