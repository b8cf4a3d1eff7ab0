// resumable_wininet_test.cpp - the resumable engine on the WinINet backend: a failed PUT, the
// status query that finds the session's offset, and the rest of the file from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/status.h"
#include "net/resumable_transfer.h"
#include "platform/files.h"
#include "support/loopback_server.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

using testing::LoopbackServer;

std::string Answer(const std::string& statusLine, const std::string& headers = "") {
  return "HTTP/1.1 " + statusLine + "\r\nContent-Length: 0\r\nConnection: close\r\n" + headers +
         "\r\n";
}

TEST(ResumableWinInetTest, AFailedPutResumesFromTheOffsetTheSessionNames) {
  LoopbackServer server({Answer("503 Service Unavailable", "Retry-After: 0\r\n"),
                         Answer("308 Resume Incomplete", "Range: bytes=0-5\r\n"),
                         Answer("201 Created")});
  platform::TemporaryFile file;
  ASSERT_TRUE(file.Create(u"ou-resume"));
  ASSERT_TRUE(file.Write("0123456789", 10));
  file.Close();

  UploadSession session;
  session.url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/upload?upload_id=a%2Fb";
  session.headerLines = {"Authorization: Bearer t"};
  session.filePath = file.Path();
  ResumableTransfer transfer;
  std::vector<uint32_t> waits;
  transfer.wait = [&waits](PostContext&, uint32_t waitMs) {
    waits.push_back(waitMs);
    return true;
  };
  testing::RecordingSink sink;
  PostContext context(&sink);
  int32_t outcome[2] = {0, -1};
  EXPECT_EQ(transfer.Send(context, session, outcome), kStatusOk);
  EXPECT_EQ(outcome[1], 201);
  EXPECT_EQ(waits, std::vector<uint32_t>{0});

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].rfind("PUT /upload?upload_id=a%2Fb HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("\r\nContent-Range: bytes 0-9/10\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("\r\nAuthorization: Bearer t\r\n"), std::string::npos);
  EXPECT_EQ(requests[0].substr(requests[0].size() - 10), "0123456789");
  EXPECT_NE(requests[1].find("\r\nContent-Range: bytes */10\r\n"), std::string::npos);
  EXPECT_NE(requests[2].find("\r\nContent-Range: bytes 6-9/10\r\n"), std::string::npos);
  EXPECT_EQ(requests[2].substr(requests[2].size() - 8), "\r\n\r\n6789") << requests[2];
  ASSERT_FALSE(sink.Progress().empty());
  EXPECT_EQ(sink.Progress().back().fileBytesSent, 10u);
  EXPECT_TRUE(platform::DeleteFileAt(file.Path()));
}

}  // namespace
}  // namespace onlineupload
