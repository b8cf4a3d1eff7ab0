// multipart_poster_test.cpp - the streaming multipart POST against local HTTP and HTTPS servers:
// exact body bytes, file notifications, cancellation, failures and the carried-over rate.
#include "net/multipart_poster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/status.h"
#include "net/post_context.h"
#include "net/upload_request.h"
#include "platform/codepage.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload {
namespace {

using testing::LocalServers;
using testing::RecordingSink;
using testing::TemporaryDirectory;

constexpr int32_t kTimeoutStatus = static_cast<int32_t>(0x80072EE2u);       // 12002
constexpr int32_t kNameMismatchStatus = static_cast<int32_t>(0x80072F06u);  // 12038
constexpr int32_t kUntrustedCaStatus = static_cast<int32_t>(0x80072F0Du);   // 12045
constexpr int32_t kFileNotFoundStatus = static_cast<int32_t>(0x80070002u);

sandbox::Response Answer(int status, std::string body) {
  sandbox::Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

std::string BoundaryOf(const sandbox::Request& request) {
  const std::string* type = request.Find("Content-Type");
  if (type == nullptr) return {};
  size_t at = type->find("boundary=");
  return at == std::string::npos ? std::string() : type->substr(at + 9);
}

struct PostResult {
  int32_t status;
  int32_t outcome[2];
  std::string responseText;
};

PostResult PostRequest(UploadRequest& request, RecordingSink& sink) {
  PostResult result{0, {0, -1}, {}};
  PostContext context(&sink);
  MultipartPoster poster;
  result.status = poster.Post(context, request, result.outcome);
  result.responseText = context.responseText;
  return result;
}

class PosterTest : public ::testing::TestWithParam<const char16_t*> {
 protected:
  PosterTest() : servers({"upload.test"}) {
    servers.SetHandler([](const sandbox::Request&) { return Answer(200, "{\"id\":\"42\"}"); });
  }
  std::u16string Address(std::u16string_view pathAndQuery) const {
    return std::u16string(GetParam()) + u"upload.test" + std::u16string(pathAndQuery);
  }
  std::u16string Wide(const std::string& path) const { return platform::ConvertUtf8ToWide(path); }

  TemporaryDirectory files;
  LocalServers servers;
  RecordingSink sink;
};

TEST_P(PosterTest, TwoFieldsAndAFileGoOutByteForByte) {
  const std::string file = files.WriteFile("clip.mp4", "0123456789");
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/me/videos?access_token=t&x=%20")));
  request.AddFilePart(u"file", Wide(file), u"application/octet-stream");
  request.AddFormField("title", "T\xc3\xa9");
  request.AddFormField("description", "two\r\nlines");

  PostResult result = PostRequest(request, sink);
  ASSERT_EQ(result.status, kStatusOk);
  EXPECT_EQ(result.outcome[1], 200);
  EXPECT_EQ(result.responseText, "{\"id\":\"42\"}");

  std::vector<sandbox::Request> recorded = servers.Requests();
  ASSERT_EQ(recorded.size(), 1u);
  const sandbox::Request& seen = recorded[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/me/videos?access_token=t&x=%20");
  EXPECT_EQ(seen.secure, std::u16string(GetParam()) == u"https://");
  ASSERT_NE(seen.Find("User-Agent"), nullptr);
  EXPECT_EQ(*seen.Find("User-Agent"), "WinInetPost/0.0.4");
  const std::string b = BoundaryOf(seen);
  ASSERT_EQ(b.size(), 39u);
  const std::string expected =
      "--" + b + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nT\xc3\xa9\r\n" + "--" +
      b + "\r\nContent-Disposition: form-data; name=\"description\"\r\n\r\ntwo\r\nlines\r\n" +
      "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"clip.mp4" +
      "\"\r\nContent-Type: application/octet-stream\r\n\r\n0123456789\r\n" + "--" + b + "--\r\n";
  EXPECT_EQ(seen.body, expected);
  ASSERT_NE(seen.Find("Content-Length"), nullptr);
  EXPECT_EQ(*seen.Find("Content-Length"), std::to_string(expected.size()));

  const std::vector<std::string> events = sink.Events();
  std::vector<std::string> fileEvents;
  for (const std::string& e : events) {
    if (e == "file-begin" || e == "progress" || e == "file-end" || e == "cancelled?")
      fileEvents.push_back(e);
  }
  // One report before the first block, one at the end (a tick may add one between), and the
  // cancellation question before the first block and after it.
  ASSERT_GE(fileEvents.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(fileEvents.begin(), fileEvents.begin() + 3),
            (std::vector<std::string>{"file-begin", "progress", "cancelled?"}));
  EXPECT_EQ(std::vector<std::string>(fileEvents.end() - 2, fileEvents.end()),
            (std::vector<std::string>{"progress", "file-end"}));
  EXPECT_EQ(std::count(fileEvents.begin(), fileEvents.end(), "cancelled?"), 2);
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{kStatusOk});
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "resolving");
  EXPECT_EQ(events.back(), "closed");
}

TEST_P(PosterTest, FormFieldsOnlyOrNothingSendsJustTheClosingLine) {
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/fields")));
  request.AddFormField("a", "1");
  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);
  request.ClearFormFields();
  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);

  std::vector<sandbox::Request> recorded = servers.Requests();
  ASSERT_EQ(recorded.size(), 2u);
  const std::string b0 = BoundaryOf(recorded[0]);
  EXPECT_EQ(
      recorded[0].body,
      "--" + b0 + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + b0 + "--\r\n");
  EXPECT_EQ(recorded[1].body, "--" + BoundaryOf(recorded[1]) + "--\r\n");
  EXPECT_EQ(sink.CancelQuestions(), 0);
  for (const std::string& e : sink.Events()) EXPECT_NE(e, "file-begin");
}

TEST_P(PosterTest, EmptyFileReportsZeroOfZero) {
  const std::string file = files.WriteFile("empty.mp4", "");
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/empty")));
  request.AddFilePart(u"file", Wide(file), u"video/mp4");
  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);

  const std::vector<testing::ProgressReport> progress = sink.Progress();
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0].fileBytesSent, 0u);
  EXPECT_EQ(progress[1].fileBytesSent, 0u);
  EXPECT_EQ(progress[1].fileSize, 0u);
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{kStatusOk});
  const sandbox::Request seen = servers.Requests().at(0);
  EXPECT_NE(seen.body.find("Content-Type: video/mp4\r\n\r\n\r\n--"), std::string::npos);
}

TEST_P(PosterTest, CancellingAtTheFirstQuestionSendsNothingOfTheFile) {
  const std::string file = files.WriteFile("clip.mp4", std::string(100000, 'Z'));
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/cancel")));
  request.AddFilePart(u"file", Wide(file), u"application/octet-stream");
  sink.CancelAtQuestion(1);

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, static_cast<int32_t>(0x80040301u));
  EXPECT_EQ(result.outcome[1], -1);
  EXPECT_TRUE(result.responseText.empty());
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{static_cast<int32_t>(0x80040301u)});
  EXPECT_EQ(sink.Progress().size(), 1u);

  sandbox::HttpServer& server =
      std::u16string(GetParam()) == u"http://" ? servers.Plain() : servers.Tls();
  ASSERT_TRUE(server.WaitForRequests(1, 5000)) << "the part header went out before the question";
  const sandbox::Request seen = server.Requests().at(0);
  EXPECT_FALSE(seen.bodyComplete);
  EXPECT_NE(seen.raw.find("filename=\""), std::string::npos);
  EXPECT_EQ(seen.raw.find("ZZZZZZZZ"), std::string::npos);
}

TEST_P(PosterTest, AnHttpErrorIsStillATransferSuccess) {
  servers.SetHandler([](const sandbox::Request&) { return Answer(500, "server says no"); });
  const std::string file = files.WriteFile("clip.mp4", "abc");
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/fail")));
  request.AddFilePart(u"file", Wide(file), u"application/octet-stream");

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, kStatusOk);
  EXPECT_EQ(result.outcome[1], 500);
  EXPECT_EQ(result.responseText, "server says no");
}

TEST_P(PosterTest, AMissingFileFailsAtItsPartWithoutFileNotifications) {
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/missing")));
  request.AddFormField("title", "t");
  request.AddFilePart(u"file", u"/nonexistent/dir/none.mp4", u"application/octet-stream");

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status & 0xFFFF0000u, 0x80070000u);
  EXPECT_TRUE(result.status == kFileNotFoundStatus ||
              result.status == static_cast<int32_t>(0x80070003u));
  EXPECT_EQ(result.outcome[1], -1);
  for (const std::string& e : sink.Events()) {
    EXPECT_NE(e, "file-begin");
    EXPECT_NE(e, "file-end");
  }
}

TEST_P(PosterTest, TheRateCarriesOverFromFileToFileAndUploadToUpload) {
  const std::string first = files.WriteFile("a.mp4", std::string(70000, 'a'));
  const std::string second = files.WriteFile("b.mp4", std::string(90000, 'b'));
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(Address(u"/rate")));
  request.AddFilePart(u"a", Wide(first), u"application/octet-stream");
  request.AddFilePart(u"b", Wide(second), u"application/octet-stream");
  request.rateEstimate = 1000;

  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);
  std::vector<testing::ProgressReport> progress = sink.Progress();
  ASSERT_GE(progress.size(), 4u);
  EXPECT_EQ(progress.front().bytesPerTick, 1000u);
  EXPECT_EQ(progress.front().fileTicksLeft, 70u);
  EXPECT_EQ(progress.front().totalTicksLeft, 160u);
  EXPECT_EQ(progress.front().totalBytes, 160000u);
  size_t secondStart = 0;
  for (size_t i = 0; i < progress.size(); ++i) {
    if (progress[i].filePath == Wide(second)) {
      secondStart = i;
      break;
    }
  }
  ASSERT_GT(secondStart, 0u);
  EXPECT_EQ(progress[secondStart].bytesPerTick, progress[secondStart - 1].bytesPerTick);
  EXPECT_EQ(progress[secondStart].totalBytesSent, 70000u);
  EXPECT_EQ(request.rateEstimate, progress.back().bytesPerTick);

  RecordingSink again;
  const uint32_t carried = request.rateEstimate;
  ASSERT_EQ(PostRequest(request, again).status, kStatusOk);
  EXPECT_EQ(again.Progress().front().bytesPerTick, carried);
}

INSTANTIATE_TEST_SUITE_P(Schemes, PosterTest, ::testing::Values(u"http://", u"https://"),
                         [](const auto& info) {
                           return std::u16string(info.param) == u"http://" ? "Http" : "Https";
                         });

TEST(PosterTransportTest, Port443WithThePlainSchemeGoesOverTls) {
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test:443/p"));
  RecordingSink sink;
  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);
  EXPECT_TRUE(servers.Plain().Requests().empty());
  ASSERT_EQ(servers.Tls().Requests().size(), 1u);
}

TEST(PosterTransportTest, CertificatesForOtherHostsOrFromUnknownCasAreRefused) {
  struct Case {
    std::vector<std::string> certificateHosts;
    bool trustedCa;
    int32_t status;
  };
  for (const Case& c : {Case{{"other.test"}, true, kNameMismatchStatus},
                        Case{{"upload.test"}, false, kUntrustedCaStatus}}) {
    LocalServers servers({"upload.test"}, c.certificateHosts, c.trustedCa);
    servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
    UploadRequest request;
    ASSERT_TRUE(request.SetAddress(u"https://upload.test/p"));
    RecordingSink sink;
    PostResult result = PostRequest(request, sink);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.outcome[1], -1);
    EXPECT_TRUE(servers.Tls().Requests().empty());
  }
}

TEST(PosterTransportTest, ADroppedConnectionEndsTheFileWithTheFailure) {
  TemporaryDirectory files;
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  sandbox::Fault drop;
  drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
  drop.bytes = 1 << 20;
  servers.Plain().InjectFault("", drop);
  const std::string file = files.WriteFile("big.mp4", std::string(8 << 20, 'd'));
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/drop"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(file), u"application/octet-stream");
  RecordingSink sink;

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status & 0xFFFF0000u, 0x80070000u) << std::hex << result.status;
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{result.status});
  EXPECT_EQ(result.outcome[1], -1);
}

TEST(PosterTransportTest, AStalledServerFailsWithATimeOut) {
  testing::ScopedEnvironment stall("ONLINEUPLOAD_STALL_TIMEOUT_MS", "1500");
  TemporaryDirectory files;
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  sandbox::Fault stallFault;
  stallFault.kind = sandbox::Fault::Kind::kStall;
  stallFault.bytes = 1 << 20;
  servers.Plain().InjectFault("", stallFault);
  const std::string file = files.WriteFile("big.mp4", std::string(32 << 20, 's'));
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/stall"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(file), u"application/octet-stream");
  RecordingSink sink;

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, kTimeoutStatus);
  EXPECT_EQ(sink.FileEndResults(), std::vector<int32_t>{kTimeoutStatus});
}

TEST(PosterTransportTest, AnAddressWithSpacesAndQuotesGoesOutEncodedWhileLineBreaksAreRefused) {
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(400, "{\"error\":{}}"); });
  UploadRequest request;
  ASSERT_TRUE(
      request.SetAddress(u"http://upload.test/me/videos?{\"error\":{\"message\":\"No t\u00e9\"}}"));
  RecordingSink sink;
  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, kStatusOk);
  EXPECT_EQ(result.outcome[1], 400);
  EXPECT_EQ(result.responseText, "{\"error\":{}}");
  ASSERT_EQ(servers.Requests().size(), 1u);
  EXPECT_EQ(servers.Requests()[0].target,
            "/me/videos?%7B%22error%22:%7B%22message%22:%22No%20t%C3%A9%22%7D%7D");

  ASSERT_TRUE(request.SetAddress(u"http://upload.test/me/videos?a=1\r\nX-Injected: 1"));
  result = PostRequest(request, sink);
  EXPECT_EQ(result.status, static_cast<int32_t>(0x80070057u));
  EXPECT_EQ(servers.Requests().size(), 1u) << "nothing more went out";
}

// What the host reads for each transport failure, in the numbers it was written against.
TEST(PosterTransportTest, TransportFailuresArriveAsTheirMappedStatuses) {
  TemporaryDirectory files;
  const std::string file = files.WriteFile("big.mp4", std::string(4 << 20, 'd'));
  struct Case {
    const char* name;
    const char16_t* address;
    std::string connectTo;
    int32_t status;
  };
  const Case cases[] = {
      {"nothing listening", u"http://upload.test/p", "upload.test:80:127.0.0.1:1",
       static_cast<int32_t>(0x80072EFDu)},
      {"a host name that is none", u"http://bad_host!.test/p", "",
       static_cast<int32_t>(0x80072EE5u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedEnvironment connectTo("ONLINEUPLOAD_CONNECT_TO", c.connectTo);
    UploadRequest request;
    ASSERT_TRUE(request.SetAddress(c.address));
    request.AddFilePart(u"file", platform::ConvertUtf8ToWide(file), u"application/octet-stream");
    RecordingSink sink;
    const PostResult result = PostRequest(request, sink);
    EXPECT_EQ(result.status, c.status) << std::hex << result.status;
    EXPECT_EQ(result.outcome[1], -1);
  }

  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  sandbox::Fault drop;
  drop.kind = sandbox::Fault::Kind::kDropAfterBytes;
  drop.bytes = 1 << 20;
  servers.Plain().InjectFault("", drop);
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/drop"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(file), u"application/octet-stream");
  RecordingSink sink;
  const PostResult dropped = PostRequest(request, sink);
  EXPECT_TRUE(dropped.status == static_cast<int32_t>(0x80072EFEu) ||
              dropped.status == static_cast<int32_t>(0x80072EFFu))
      << std::hex << dropped.status;
}

TEST(PosterTransportTest, ARedirectIsTheAnswerAndIsNotFollowed) {
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request& request) {
    sandbox::Response response = Answer(request.path == "/moved" ? 307 : 200, "moved");
    response.headers.push_back({"Location", "http://upload.test/elsewhere"});
    return response;
  });
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/moved"));
  request.AddFormField("title", "t");
  RecordingSink sink;
  const PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, kStatusOk);
  EXPECT_EQ(result.outcome[1], 307);
  EXPECT_EQ(result.responseText, "moved");
  EXPECT_EQ(servers.Requests().size(), 1u);
}

TEST(PosterTransportTest, AnAddressThatWasNeverAcceptedFailsToConnect) {
  UploadRequest request;
  RecordingSink sink;
  PostResult result = PostRequest(request, sink);
  EXPECT_NE(result.status, kStatusOk);
  EXPECT_EQ(result.outcome[1], -1);
}

}  // namespace
}  // namespace onlineupload

namespace onlineupload {
namespace {

TEST(PosterTransportTest, ABodyBeyondThirtyTwoBitsIsRefusedBeforeAnythingIsSent) {
  TemporaryDirectory files;
  LocalServers servers({"upload.test"});
  const std::string path = files.Path() + "/huge.mp4";
  std::filesystem::resize_file(files.WriteFile("huge.mp4", ""), 5ull << 30);  // sparse
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/huge"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(path), u"application/octet-stream");
  RecordingSink sink;

  PostResult result = PostRequest(request, sink);
  EXPECT_EQ(result.status, static_cast<int32_t>(0x800700DFu));
  EXPECT_EQ(result.outcome[1], -1);
  EXPECT_TRUE(servers.Requests().empty());
  for (const std::string& e : sink.Events()) EXPECT_NE(e, "file-begin");
}

}  // namespace
}  // namespace onlineupload

#include "support/locale_guard.h"

namespace onlineupload {
namespace {

TEST(PosterCodePageTest, APathOutsideTheCodePageIsReadWhileItsFilenameIsReplaced) {
  TemporaryDirectory files;
  LocalServers servers({"upload.test"});
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  const std::string path = files.WriteFile("vid\xc3\xa9o.mp4", "content");
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/cp"));
  request.AddFilePart(u"file", platform::ConvertUtf8ToWide(path), u"application/octet-stream");
  RecordingSink sink;

  testing::LocaleGuard ascii("C");
  ASSERT_TRUE(ascii.Active());
  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);
  const sandbox::Request seen = servers.Requests().at(0);
  EXPECT_TRUE(seen.bodyComplete) << "the announced length matches what was sent";
  EXPECT_NE(seen.body.find("filename=\"vid?o.mp4\""), std::string::npos);
  EXPECT_EQ(seen.body.find(files.Path()), std::string::npos) << "no directory names go out";
  EXPECT_NE(seen.body.find("\r\n\r\ncontent\r\n"), std::string::npos);
}

}  // namespace
}  // namespace onlineupload

#include <chrono>

namespace onlineupload {
namespace {

// A peer that takes the body at 8 MB/s makes the upload span many half-second ticks: every report
// between the first and last of a file estimates from the file's own average rate so far (the
// second file's too, not the upload's), the time left falls, and the next file starts from the
// rate the previous one ended with.
TEST(PosterProgressTest, ReportsOverSeveralTicksAgainstAThrottledPeer) {
  constexpr uint32_t kFirst = 28000003, kSecond = 6000017, kTotal = kFirst + kSecond;
  TemporaryDirectory files;
  LocalServers servers({"upload.test"}, {}, true, 1 << 20);
  servers.SetHandler([](const sandbox::Request&) { return Answer(200, "ok"); });
  sandbox::Fault throttle;
  throttle.kind = sandbox::Fault::Kind::kThrottle;
  throttle.bytes = 8000000;
  servers.Plain().InjectFault("", throttle);
  const std::u16string first =
      platform::ConvertUtf8ToWide(files.WriteFile("a.mp4", std::string(kFirst, 'a')));
  const std::u16string second =
      platform::ConvertUtf8ToWide(files.WriteFile("b.mp4", std::string(kSecond, 'b')));
  UploadRequest request;
  ASSERT_TRUE(request.SetAddress(u"http://upload.test/slow"));
  request.AddFilePart(u"a", first, u"application/octet-stream");
  request.AddFilePart(u"b", second, u"application/octet-stream");
  RecordingSink sink;

  ASSERT_EQ(PostRequest(request, sink).status, kStatusOk);
  ASSERT_TRUE(servers.Requests().at(0).bodyComplete);
  EXPECT_EQ(servers.Requests().at(0).Find("Expect"), nullptr) << "the body goes out at once";

  std::vector<testing::ProgressReport> ofFirst, ofSecond;
  for (const testing::ProgressReport& report : sink.Progress())
    (report.filePath == first ? ofFirst : ofSecond).push_back(report);
  ASSERT_GE(ofFirst.size(), 5u) << "a report per tick while the first file goes out";
  ASSERT_GE(ofSecond.size(), 3u);

  // Before the first block: the carried-over 5600 bytes per tick, over all file bytes.
  EXPECT_EQ(ofFirst.front().bytesPerTick, 5600u);
  EXPECT_EQ(ofFirst.front().fileTicksLeft, kFirst / 5600u);
  EXPECT_EQ(ofFirst.front().totalTicksLeft, kTotal / 5600u);

  for (const auto* reports : {&ofFirst, &ofSecond}) {
    for (size_t i = 1; i + 1 < reports->size(); ++i) {
      const testing::ProgressReport& r = (*reports)[i];
      const testing::ProgressReport& before = (*reports)[i - 1];
      SCOPED_TRACE(i);
      EXPECT_GT(r.fileBytesSent, before.fileBytesSent);
      EXPECT_LE(r.fileBytesSent, r.fileSize);
      EXPECT_EQ(r.totalBytes, kTotal);
      ASSERT_GT(r.bytesPerTick, 0u);
      // The average over this file's own bytes, a tick or more after its first block.
      EXPECT_LE(r.bytesPerTick, r.fileBytesSent);
      EXPECT_EQ(r.fileTicksLeft, (r.fileSize - r.fileBytesSent) / r.bytesPerTick);
      EXPECT_EQ(r.totalTicksLeft, (r.totalBytes - r.totalBytesSent) / r.bytesPerTick);
    }
  }
  // Over the file the time left falls (what the sockets took in at the start lifts the first
  // measured rate, so it need not fall from one tick to the next).
  const testing::ProgressReport& late = ofFirst[ofFirst.size() - 2];
  EXPECT_LT(late.fileTicksLeft, ofFirst[1].fileTicksLeft);
  EXPECT_LT(late.totalTicksLeft, ofFirst[1].totalTicksLeft);
  EXPECT_LT(ofSecond[ofSecond.size() - 2].totalTicksLeft, ofFirst[1].totalTicksLeft);
  // The file's average since its first block, several ticks in: about 4 MB a tick, plus what the
  // sockets took in at the start.
  EXPECT_GT(late.bytesPerTick, 2000000u);
  EXPECT_LT(late.bytesPerTick, 12000000u);

  // The last report of a file keeps the latest estimate; the next file starts from its rate.
  EXPECT_EQ(ofFirst.back().fileBytesSent, kFirst);
  EXPECT_EQ(ofFirst.back().bytesPerTick, late.bytesPerTick);
  EXPECT_EQ(ofFirst.back().fileTicksLeft, late.fileTicksLeft);
  EXPECT_EQ(ofSecond.front().bytesPerTick, ofFirst.back().bytesPerTick);
  EXPECT_EQ(ofSecond.front().fileTicksLeft, kSecond / ofFirst.back().bytesPerTick);
  EXPECT_EQ(ofSecond.front().totalBytesSent, kFirst);
  EXPECT_EQ(request.rateEstimate, ofSecond.back().bytesPerTick);
}

}  // namespace
}  // namespace onlineupload
