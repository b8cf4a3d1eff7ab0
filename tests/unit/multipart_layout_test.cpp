// multipart_layout_test.cpp - boundary form, part headers and the quoting of names.
#include "net/multipart_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "net/multipart_poster.h"

namespace onlineupload {
namespace {

TEST(MultipartLayoutTest, BoundaryIsHyphensAndThreeGroupsOfAtMost7FFF) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 200; ++i) {
    std::u16string boundary = MultipartPoster::MakeBoundary();
    ASSERT_EQ(boundary.size(), 39u);
    EXPECT_EQ(boundary.substr(0, 27), std::u16string(27, u'-'));
    for (int group = 0; group < 3; ++group) {
      std::u16string digits = boundary.substr(27 + 4 * group, 4);
      for (char16_t c : digits) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'));
      EXPECT_LE(digits[0], u'7');
    }
    seen.insert(boundary);
  }
  EXPECT_GT(seen.size(), 190u) << "boundaries must not repeat";
}

TEST(MultipartLayoutTest, PartHeadersFollowTheLayout) {
  EXPECT_EQ(FormFieldHeader("BND", "title"),
            "--BND\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n");
  EXPECT_EQ(FilePartHeader("BND", "file", "C:\\v\\a.mp4", "application/octet-stream"),
            "--BND\r\nContent-Disposition: form-data; name=\"file\"; filename=\"C:\\v\\a.mp4\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(ClosingDelimiter("BND"), "--BND--\r\n");
}

TEST(MultipartLayoutTest, NamesCannotBreakOutOfTheirQuotes) {
  EXPECT_EQ(FilePartHeader("B", "f\"x", "/v/a\"b\r\nX-Evil: 1\n.mp4", "t"),
            "--B\r\nContent-Disposition: form-data; name=\"f%22x\"; "
            "filename=\"/v/a%22b%0D%0AX-Evil: 1%0A.mp4\"\r\nContent-Type: t\r\n\r\n");
  EXPECT_EQ(QuotePartHeaderValue("plain name; é"), "plain name; é");
  // The wide form, for a header line that names a part as its header does.
  EXPECT_EQ(QuotePartHeaderValue(u"a\"b\r\nX-Evil: 1\n é.mp4"), u"a%22b%0D%0AX-Evil: 1%0A é.mp4");
}

}  // namespace
}  // namespace onlineupload
