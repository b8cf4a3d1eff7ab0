// path_segment_test.cpp - a value as one segment of a request path: what is kept, what is encoded.
#include "util/path_segment.h"

#include <gtest/gtest.h>

namespace onlineupload {
namespace {

TEST(PathSegmentTest, OnlyUnreservedCharactersStandAsThemselves) {
  const struct {
    std::u16string text;
    std::string encoded;
  } cases[] = {
      {u"PL8A1C2D3E4F5061", "PL8A1C2D3E4F5061"},
      {u"a-b.c_d~e", "a-b.c_d~e"},
      {u"", ""},
      {u"a/b", "a%2Fb"},
      {u"../users/default", "..%2Fusers%2Fdefault"},
      {u"x?y#z", "x%3Fy%23z"},
      {u"a b%20", "a%20b%2520"},
      {u"r\u00e9\r\n", "r%C3%A9%0D%0A"},
      {u"\U0001F600", "%F0%9F%98%80"},
      {u"..", "%2E%2E"},
      {u".", "%2E"},
      {u"...", "..."},
  };
  for (const auto& c : cases) EXPECT_EQ(EncodePathSegment(c.text), c.encoded) << c.encoded;
}

}  // namespace
}  // namespace onlineupload
