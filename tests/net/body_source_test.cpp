// body_source_test.cpp - a push-style body whose bytes a source supplies on demand, straight into
// the transport's buffer: the bytes arrive whole and in order, in small pieces, and a source that
// runs dry or fails ends the write the way a file that shrinks or cannot be read must.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/http.h"
#include "support/local_servers.h"

namespace onlineupload {
namespace {

using platform::HttpRequest;
using platform::HttpSession;
using testing::LocalServers;

constexpr char kHost[] = "upload.test";

// Serves bytes of body in order, at most pieceLimit a call, dry after dryAt, failing after failAt.
struct PatternSource {
  std::string body;
  size_t dryAt = std::string::npos;
  size_t failAt = std::string::npos;
  uint32_t pieceLimit = UINT32_MAX;
  size_t offset = 0;
  uint32_t largestAsk = 0;

  bool Fill(void* buffer, uint32_t length, uint32_t& filled) {
    largestAsk = std::max(largestAsk, length);
    filled = 0;
    if (offset >= failAt) {
      platform::SetLastError(platform::kErrorReadFault);
      return false;
    }
    const size_t end = std::min({body.size(), dryAt, failAt});
    filled = static_cast<uint32_t>(std::min<size_t>({length, pieceLimit, end - offset}));
    std::copy_n(body.data() + offset, filled, static_cast<char*>(buffer));
    offset += filled;
    return true;
  }
};

std::string PatternBody(size_t size) {
  std::string body(size, '\0');
  for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return body;
}

TEST(BodySourceTest, SuppliedBytesArriveWholeWhetherTheSourceRunsDryOrFails) {
  const size_t size = 3 << 20;
  struct Case {
    const char* name;
    size_t dryAt;
    size_t failAt;
    uint32_t pieceLimit;
    bool ok;
    uint32_t written;  // of the first write
  };
  const Case cases[] = {
      {"whole, in uneven pieces", std::string::npos, std::string::npos, 70001, true, size},
      {"dry midway", 1000000, std::string::npos, UINT32_MAX, true, 1000000},
      {"failing midway", std::string::npos, 1000000, UINT32_MAX, false, 0},
  };
  for (const Case& c : cases) {
    for (bool secure : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (secure ? " over TLS" : " in the clear"));
      LocalServers servers({kHost}, {}, true, /*bodyLimit=*/8 << 20);
      servers.SetHandler([](const sandbox::Request&) { return sandbox::Response{}; });
      PatternSource pattern{PatternBody(size), c.dryAt, c.failAt, c.pieceLimit};
      const platform::HttpBodySource source = [&pattern](void* b, uint32_t l, uint32_t& f) {
        return pattern.Fill(b, l, f);
      };
      HttpSession session("SourceTest");
      std::unique_ptr<HttpRequest> request =
          session.Connect(kHost, secure ? 443 : 80, secure)->OpenRequest("POST", "/upload");
      ASSERT_TRUE(request->BeginSend(static_cast<uint32_t>(size)));
      uint32_t written = 0;
      EXPECT_EQ(request->WriteFrom(source, static_cast<uint32_t>(size), written), c.ok);
      EXPECT_EQ(written, c.written);
      // The transport asks for pieces of its own buffer's size, never for the whole block.
      EXPECT_GT(pattern.largestAsk, 0u);
      EXPECT_LE(pattern.largestAsk, 1024u * 1024);
      if (!c.ok) {
        EXPECT_EQ(platform::LastError(), platform::kErrorReadFault);
        EXPECT_FALSE(request->Write("x", 1, written)) << "a failed request stays failed";
        EXPECT_EQ(platform::LastError(), platform::kErrorReadFault);
        continue;
      }
      if (written < size) {
        // What ran dry cannot be made up by the source; plain writes finish the body.
        const std::string rest = pattern.body.substr(written);
        ASSERT_TRUE(request->Write(rest.data(), static_cast<uint32_t>(rest.size()), written));
      }
      ASSERT_TRUE(request->End());
      request.reset();
      const auto received = servers.Requests();
      ASSERT_EQ(received.size(), 1u);
      EXPECT_TRUE(received[0].body == pattern.body) << "bytes lost, repeated or out of order";
    }
  }
}

}  // namespace
}  // namespace onlineupload
