// request_target_test.cpp - which bytes of a path and query are percent-encoded on the request
// line.
#include "net/request_target.h"

#include <gtest/gtest.h>

namespace onlineupload {
namespace {

TEST(RequestTargetTest, EncodesWhatMayNotStandAndKeepsTheRest) {
  struct Case {
    std::string target, expected;
  };
  const Case cases[] = {
      // Well-formed targets go out byte for byte, reserved characters and escapes included.
      {"/me/videos?access_token=AbC-_.~123&expires=5183999",
       "/me/videos?access_token=AbC-_.~123&expires=5183999"},
      {"/a/b;c?x=1&y=%2F%41%e9+z!$'()*,:@/?#frag", "/a/b;c?x=1&y=%2F%41%e9+z!$'()*,:@/?#frag"},
      {"/", "/"},
      {"", ""},
      // Each byte that may not stand, in path and query alike.
      {"/p q?a b", "/p%20q?a%20b"},
      {"/?\"<>\\^`{|}", "/?%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"/caf\xc3\xa9?v=\xff\x80", "/caf%C3%A9?v=%FF%80"},
      // A '%' that starts no escape is a percent sign of its own.
      {"/?a=50%&b=%zz&c=%4&d=%", "/?a=50%25&b=%25zz&c=%254&d=%25"},
      {"/?a=%%41", "/?a=%25%41"},
      // An error document handed back as token text becomes plain query data.
      {"/me?fields=x&{\"error\":{\"message\":\"Bad code.\",\"code\":100}}",
       "/me?fields=x&%7B%22error%22:%7B%22message%22:%22Bad%20code.%22,%22code%22:100%7D%7D"},
      // Control characters stay for the transport to refuse.
      {"/a\r\nX: y", "/a\r\nX:%20y"},
      {"/a\tb\x7f", "/a\tb\x7f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeRequestTarget(c.target), c.expected) << c.target;
  }
}

}  // namespace
}  // namespace onlineupload
