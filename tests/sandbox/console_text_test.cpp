// console_text_test.cpp - the request log line the sandbox program prints for every answer.
#include "sandbox/console_text.h"

#include <gtest/gtest.h>

namespace onlineupload::sandbox {
namespace {

TEST(RequestLogLine, NamesTheHostAndPortTheClientAddressedAndLeavesTheQueryOut) {
  struct Case {
    bool secure;
    const char* host;  // null: no Host header
    const char* line;
  };
  const Case cases[] = {
      {false, "127.0.0.1:8080", "GET http://127.0.0.1:8080/videos 200"},
      {true, "WWW.Example.com:8443", "GET https://www.example.com:8443/videos 200"},
      {true, "www.example.com", "GET https://www.example.com/videos 200"},
      {false, "[::1]:8080", "GET http://[::1]:8080/videos 200"},
      {false, nullptr, "GET http://-/videos 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Request request;
    request.secure = c.secure;
    request.method = "GET";
    request.path = "/videos";
    request.query = "access_token=secret";
    if (c.host != nullptr) request.headers.push_back({"Host", c.host});
    EXPECT_EQ(RequestLogLine(request, 200), c.line);
  }
}

}  // namespace
}  // namespace onlineupload::sandbox
