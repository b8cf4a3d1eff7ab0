// file_seek_test.cpp - reading an upload file on from a chosen offset (both backends).
#include <gtest/gtest.h>

#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace onlineupload::platform {
namespace {

TEST(FileSeekTest, ReadsGoOnFromWhereSeekPutsThem) {
  TemporaryFile temporary;
  ASSERT_TRUE(temporary.Create(u"ou-seek"));
  ASSERT_TRUE(temporary.Write("0123456789", 10));
  temporary.Close();
  InputFile file;
  ASSERT_TRUE(file.Open(temporary.Path()));
  char buffer[4] = {};
  uint32_t got = 0;
  const struct {
    uint64_t offset;
    std::string bytes;
  } cases[] = {{6, "6789"}, {0, "0123"}, {9, "9"}, {10, ""}, {3, "3456"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(file.Seek(c.offset)) << c.offset;
    ASSERT_TRUE(file.Read(buffer, sizeof buffer, got));
    EXPECT_EQ(std::string(buffer, got), c.bytes) << c.offset;
  }
  file.Close();
  EXPECT_FALSE(file.Seek(0));
  EXPECT_EQ(LastError(), 6u);  // an invalid handle
  EXPECT_TRUE(DeleteFileAt(temporary.Path()));
}

}  // namespace
}  // namespace onlineupload::platform
