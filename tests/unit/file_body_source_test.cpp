// file_body_source_test.cpp - the upload file read into send buffers at any address: every byte
// once and in order, and after at most one short read every read copies at a whole distance.
#include "net/file_body_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/fill_alignment.h"
#include "platform/codepage.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

std::string PatternBytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
  return bytes;
}

TEST(FileBodySourceTest, BuffersAtAnyAddressGetTheWholeFileAtAWholeCopyDistance) {
  testing::TemporaryDirectory directory;
  const std::string content = PatternBytes((1 << 20) + 123);
  const std::string path = directory.WriteFile("clip.bin", content);
  constexpr uint32_t kAsk = 65536;
  alignas(4096) static char storage[kAsk + 4096];
  for (const size_t offset : {0, 1, 16, 31, 63, 4095}) {
    SCOPED_TRACE("buffer " + std::to_string(offset) + " bytes into a page");
    char* buffer = storage + offset;
    platform::InputFile file;
    ASSERT_TRUE(file.Open(platform::ConvertUtf8ToWide(path)));
    FileBodySource source(file);
    std::string sent;
    size_t slowReads = 0;
    size_t shortReads = 0;
    for (;;) {
      const uintptr_t distance = reinterpret_cast<uintptr_t>(buffer) - sent.size();
      uint32_t filled = 0;
      ASSERT_TRUE(source.Fill(buffer, kAsk, filled));
      if (filled == 0) break;
      if (distance % kCopyDistanceUnit != 0) ++slowReads;
      if (filled < kAsk && sent.size() + filled < content.size()) ++shortReads;
      sent.append(buffer, filled);
    }
    EXPECT_TRUE(sent == content) << "bytes lost, repeated or out of order";
    EXPECT_LE(shortReads, 1u);
    EXPECT_LE(slowReads, 1u) << "reads kept copying at a slow distance";
  }
}

}  // namespace
}  // namespace onlineupload
