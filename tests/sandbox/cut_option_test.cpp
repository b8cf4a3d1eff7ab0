// cut_option_test.cpp - the sandbox program's --cut-upload value.
#include "sandbox/cut_option.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace onlineupload::sandbox {
namespace {

TEST(CutOptionTest, TakesAPathAndAByteCount) {
  const struct {
    const char* text;
    std::optional<std::string> path;
    uint64_t bytes;
  } cases[] = {{"/upload/youtube/v3/videos:1048576", "/upload/youtube/v3/videos", 1048576},
               {"/v19.0/upload::300", "/v19.0/upload:", 300},
               {"/:0", "/", 0},
               {"upload:10", std::nullopt, 0},
               {"/files/:", std::nullopt, 0},
               {"/files/:12k", std::nullopt, 0},
               {"/files/", std::nullopt, 0}};
  for (const auto& c : cases) {
    const std::optional<CutOption> cut = ParseCutOption(c.text);
    ASSERT_EQ(cut.has_value(), c.path.has_value()) << c.text;
    if (!cut) continue;
    EXPECT_EQ(cut->pathPrefix, *c.path) << c.text;
    EXPECT_EQ(cut->bytes, c.bytes) << c.text;
    EXPECT_EQ(CutFault(*cut).kind, Fault::Kind::kCutAfterBytes);
    EXPECT_EQ(CutFault(*cut).bytes, c.bytes);
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
