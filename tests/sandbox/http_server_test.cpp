// http_server_test.cpp - the sandbox's HTTP server: exact recording, framing, keep-alive, faults,
// TLS certificates, driven by a raw socket client.
#include "sandbox/server/http_server.h"

#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "raw_client.h"
#include "sandbox/expected_hosts.h"
#include "sandbox/server/body_file.h"
#include "sandbox/temporary_directory.h"

namespace onlineupload::sandbox {
namespace {

using testing::ExchangeOnce;
using testing::RawClient;

Response Echo(const Request& request) {
  Response response;
  response.headers.push_back({"Content-Type", "text/plain"});
  response.body = request.method + " " + request.path + " " + request.body;
  return response;
}

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.SetHandler(Echo);
    ASSERT_TRUE(server.Start());
  }
  HttpServer server{HttpServer::Options{}};
};

TEST_F(HttpServerTest, RecordsTheExactBytesAndParsesThem) {
  const std::string request =
      "POST /me/videos?access_token=a%20b&x=1 HTTP/1.1\r\n"
      "Host: Graph.Example.COM:443\r\n"
      "X-Spaced:   padded value  \r\n"
      "Content-Length: 11\r\n"
      "\r\n"
      "hello\r\nbody";
  const auto response = ExchangeOnce(server.Port(), request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "POST /me/videos hello\r\nbody");

  const auto recorded = server.Requests();
  ASSERT_EQ(recorded.size(), 1u);
  const Request& r = recorded[0];
  EXPECT_EQ(r.raw, request);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/me/videos?access_token=a%20b&x=1");
  EXPECT_EQ(r.path, "/me/videos");
  EXPECT_EQ(r.query, "access_token=a%20b&x=1");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_EQ(r.Host(), "graph.example.com");
  ASSERT_NE(r.Find("x-spaced"), nullptr);
  EXPECT_EQ(*r.Find("x-spaced"), "padded value");
  EXPECT_EQ(r.body, "hello\r\nbody");
  EXPECT_EQ(r.bodyLength, 11u);
  EXPECT_TRUE(r.bodyComplete);
  EXPECT_FALSE(r.secure);
}

TEST_F(HttpServerTest, KeepsConnectionsAliveUntilAskedToClose) {
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  for (const char* path : {"/one", "/two"}) {
    ASSERT_TRUE(client->Send(std::string("GET ") + path + " HTTP/1.1\r\nHost: a\r\n\r\n"));
    const auto response = client->ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, std::string("GET ") + path + " ");
    EXPECT_EQ(*response->Header("Connection"), "keep-alive");
  }
  ASSERT_TRUE(client->Send("GET /three HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"));
  const auto last = client->ReadResponse();
  ASSERT_TRUE(last);
  EXPECT_EQ(*last->Header("Connection"), "close");
  EXPECT_TRUE(client->ClosedWithin(2000));
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInOrder) {
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  ASSERT_TRUE(
      client->Send("POST /a HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\n\r\nabc"
                   "POST /b HTTP/1.1\r\nHost: h\r\nContent-Length: 2\r\n\r\nde"));
  const auto first = client->ReadResponse();
  const auto second = client->ReadResponse();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->body, "POST /a abc");
  EXPECT_EQ(second->body, "POST /b de");
}

TEST(HttpServerDefaults, AnswersNotFoundWithoutHandler) {
  HttpServer server{HttpServer::Options{}};
  ASSERT_TRUE(server.Start());
  const auto response = ExchangeOnce(server.Port(), "GET /anything HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
}

TEST_F(HttpServerTest, RefusesMalformedRequests) {
  struct Case {
    const char* name;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"bare LF line ends", "GET / HTTP/1.1\nHost: a\n\n\r\n\r\n", 400},
      {"two spaces in request line", "GET  / HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"unknown version", "GET / HTTP/2.0\r\nHost: a\r\n\r\n", 400},
      {"missing Host", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", 400},
      {"two Host headers", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
      {"folded header", "GET / HTTP/1.1\r\nHost: a\r\nX: y\r\n z\r\n\r\n", 400},
      {"header without colon", "GET / HTTP/1.1\r\nHost: a\r\nNoColon\r\n\r\n", 400},
      {"target not a path", "GET index.html HTTP/1.1\r\nHost: a\r\n\r\n", 400},
      {"non-numeric length", "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1x\r\n\r\nz", 400},
      {"conflicting lengths",
       "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nzz", 400},
      {"chunked and a length",
       "POST / HTTP/1.1\r\nHost: a\r\nContent-Length: 9\r\nTransfer-Encoding: chunked\r\n\r\n"
       "1\r\nz\r\n0\r\n\r\n",
       400},
      {"unknown transfer coding",
       "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n1\r\nz\r\n0\r\n\r\n",
       501},
      {"chunk size not hexadecimal",
       "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\nz\r\nz\r\n0\r\n\r\n", 400},
      {"chunk longer than its size",
       "POST / HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nzz\r\n0\r\n\r\n", 400},
      {"body without length", "POST / HTTP/1.1\r\nHost: a\r\n\r\nbody", 411},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearRequests();
    const auto client = RawClient::Connect(server.Port());
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Send(c.bytes));
    const auto response = client->ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
    EXPECT_TRUE(client->ClosedWithin(3000));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].raw.substr(0, 10), c.bytes.substr(0, 10));
  }
}

TEST_F(HttpServerTest, ChunkedBodiesAreDecodedAndTheConnectionStaysUsable) {
  const std::string chunked =
      "POST /c HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: Chunked\r\n\r\n"
      "5;name=value\r\nhello\r\nA\r\n, chunked!\r\n0\r\nX-Checksum: 1\r\n\r\n";
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->Send(chunked + "POST /n HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: "
                                     "chunked\r\n\r\n0\r\n\r\n"));
  const auto first = client->ReadResponse();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->body, "POST /c hello, chunked!");
  const auto second = client->ReadResponse();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->body, "POST /n ");
  const auto recorded = server.Requests();
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].raw, chunked);
  EXPECT_EQ(recorded[0].bodyLength, 15u);
  EXPECT_TRUE(recorded[0].bodyComplete);

  // Cut short: refused, recorded as incomplete.
  const auto cut = RawClient::Connect(server.Port());
  ASSERT_TRUE(cut);
  ASSERT_TRUE(cut->Send(chunked.substr(0, chunked.find("A\r\n") + 5)));
  cut->HalfClose();
  const auto refused = cut->ReadResponse();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 400);
  EXPECT_FALSE(server.Requests().back().bodyComplete);
}

TEST_F(HttpServerTest, PostWithoutLengthAndWithoutBodyIsEmpty) {
  const auto response = ExchangeOnce(server.Port(), "POST /empty HTTP/1.1\r\nHost: a\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "POST /empty ");
}

TEST_F(HttpServerTest, ShortBodyFollowedByHalfCloseIsRecordedIncomplete) {
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  ASSERT_TRUE(
      client->Send("POST /up HTTP/1.1\r\nHost: a\r\nContent-Length: 100\r\n\r\n0123456789"));
  client->HalfClose();
  const auto response = client->ReadResponse();
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 400);
  const auto recorded = server.Requests();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_FALSE(recorded[0].bodyComplete);
  EXPECT_EQ(recorded[0].bodyLength, 10u);
  EXPECT_EQ(recorded[0].body, "0123456789");
}

// A request head of 128 KiB, its blank line included, is taken; one byte more is refused, whether
// the bytes come at once or in two parts.
TEST_F(HttpServerTest, RequestHeadsUpTo128KiBAreTakenLongerOnesAnswered431) {
  struct Case {
    size_t headBytes;
    size_t firstPart;  // sent, then a pause, then the rest; 0: all at once
    int status;
  };
  const Case cases[] = {{128 * 1024, 0, 200},
                        {128 * 1024, 90 * 1024, 200},
                        {128 * 1024 + 1, 0, 431},
                        {128 * 1024 + 1, 90 * 1024, 431}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.headBytes << " bytes, first part " << c.firstPart);
    const std::string start = "GET /h HTTP/1.1\r\nHost: a\r\nX-Pad: ";
    const std::string head = start + std::string(c.headBytes - start.size() - 4, 'p') + "\r\n\r\n";
    ASSERT_EQ(head.size(), c.headBytes);
    const auto client = RawClient::Connect(server.Port());
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Send(std::string_view(head).substr(0, c.firstPart)));
    std::this_thread::sleep_for(std::chrono::milliseconds(c.firstPart != 0 ? 50 : 0));
    ASSERT_TRUE(client->Send(std::string_view(head).substr(c.firstPart)));
    const auto response = client->ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status);
  }
}

TEST(HttpServerBodyLimit, KeepsOnlyTheStartOfLargeBodiesButCountsAll) {
  HttpServer::Options options;
  options.bodyLimit = 4;
  HttpServer server(options);
  server.SetHandler(Echo);
  ASSERT_TRUE(server.Start());
  const std::string head = "POST /big HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\n";
  const auto response = ExchangeOnce(server.Port(), head + "abcdefghij");
  ASSERT_TRUE(response);
  const Request r = server.Requests().at(0);
  EXPECT_EQ(r.body, "abcd");
  EXPECT_EQ(r.raw, head + "abcd");
  EXPECT_EQ(r.bodyLength, 10u);
  EXPECT_TRUE(r.bodyComplete);
}

// A body longer than memory takes, framed by length or in chunks, goes whole to a file that lives
// as long as the request; memory and the recorded copy keep only its start. A shorter body stays
// in memory.
TEST(HttpServerBodyLimit, ALongBodyGoesToAFileForTheRequestOnly) {
  TemporaryDirectory directory;
  HttpServer::Options options;
  options.spoolDirectory = directory.Path() + "/incoming";
  options.memoryBodyLimit = 8;
  HttpServer server(options);
  server.SetHandler([](const Request& request) {
    Response response;
    std::string whole;
    if (request.bodyFile) request.bodyFile->ReadAt(0, 1000, whole);
    response.body = (request.bodyFile ? "file " : "memory ") + request.body + " " + whole;
    return response;
  });
  ASSERT_TRUE(server.Start());
  const std::string head = "POST /big HTTP/1.1\r\nHost: a\r\nContent-Length: ";
  const auto longAnswer = ExchangeOnce(server.Port(), head + "20\r\n\r\n0123456789abcdefghij");
  const auto shortAnswer = ExchangeOnce(server.Port(), head + "8\r\n\r\n01234567");
  const auto chunkedAnswer =
      ExchangeOnce(server.Port(),
                   "POST /big HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n"
                   "a\r\n0123456789\r\na\r\nabcdefghij\r\n0\r\n\r\n");
  ASSERT_TRUE(longAnswer && shortAnswer && chunkedAnswer);
  EXPECT_EQ(longAnswer->body, "file 01234567 0123456789abcdefghij");
  EXPECT_EQ(shortAnswer->body, "memory 01234567 ");
  EXPECT_EQ(chunkedAnswer->body, "file 01234567 0123456789abcdefghij");

  const std::vector<Request> recorded = server.Requests();
  ASSERT_EQ(recorded.size(), 3u);
  EXPECT_EQ(recorded[0].body, "01234567");
  EXPECT_EQ(recorded[0].bodyLength, 20u);
  EXPECT_TRUE(recorded[0].bodyComplete);
  EXPECT_EQ(recorded[0].bodyFile, nullptr);
  // The request is over once its answer is out; its file goes with it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::is_empty(options.spoolDirectory) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::is_empty(options.spoolDirectory));
}

const std::string kUpload =
    "POST /upload/file HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\n0123456789";

TEST_F(HttpServerTest, StatusFaultReplacesTheAnswerOnceOnMatchingPathsOnly) {
  Fault fault;
  fault.kind = Fault::Kind::kStatus;
  fault.status = 503;
  fault.body = "busy";
  server.InjectFault("/upload", fault);

  const auto other = ExchangeOnce(server.Port(), "GET /elsewhere HTTP/1.1\r\nHost: a\r\n\r\n");
  const auto faulted = ExchangeOnce(server.Port(), kUpload);
  const auto normal = ExchangeOnce(server.Port(), kUpload);
  ASSERT_TRUE(other && faulted && normal);
  EXPECT_EQ(other->status, 200);
  EXPECT_EQ(faulted->status, 503);
  EXPECT_EQ(faulted->body, "busy");
  EXPECT_EQ(normal->status, 200);
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HttpServerTest, HostFaultOnlyHitsThatHost) {
  Fault fault;
  fault.status = 500;
  server.InjectHostFault("api.example.com", "/", fault, 0);
  const auto miss = ExchangeOnce(server.Port(), "GET / HTTP/1.1\r\nHost: www.example.com\r\n\r\n");
  const auto hit1 =
      ExchangeOnce(server.Port(), "GET / HTTP/1.1\r\nHost: API.example.com:8443\r\n\r\n");
  const auto hit2 = ExchangeOnce(server.Port(), "GET /x HTTP/1.1\r\nHost: api.example.com\r\n\r\n");
  ASSERT_TRUE(miss && hit1 && hit2);
  EXPECT_EQ(miss->status, 200);
  EXPECT_EQ(hit1->status, 500);
  EXPECT_EQ(hit2->status, 500);
  server.ClearFaults();
  EXPECT_EQ(ExchangeOnce(server.Port(), "GET / HTTP/1.1\r\nHost: api.example.com\r\n\r\n")->status,
            200);
}

TEST_F(HttpServerTest, GarbageFaultReplacesTheBody) {
  Fault fault;
  fault.kind = Fault::Kind::kGarbageBody;
  server.InjectFault("", fault, 2);
  const auto random = ExchangeOnce(server.Port(), kUpload);
  ASSERT_TRUE(random);
  EXPECT_EQ(random->status, 200);
  EXPECT_TRUE(random->complete);
  EXPECT_NE(random->body, "POST /upload/file 0123456789");
  EXPECT_FALSE(random->body.empty());

  server.ClearFaults();
  fault.body = "<html>not json";
  server.InjectFault("", fault);
  const auto given = ExchangeOnce(server.Port(), kUpload);
  ASSERT_TRUE(given);
  EXPECT_EQ(given->body, "<html>not json");
}

TEST_F(HttpServerTest, TruncatedFaultAnnouncesTheWholeBodyAndCloses) {
  Fault fault;
  fault.kind = Fault::Kind::kTruncatedBody;
  fault.bytes = 5;
  server.InjectFault("/upload", fault);
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->Send(kUpload));
  const auto response = client->ReadResponse(3000);
  ASSERT_TRUE(response);
  EXPECT_EQ(*response->Header("Content-Length"), "28");
  EXPECT_FALSE(response->complete);
  EXPECT_EQ(response->body, "POST ");
}

TEST_F(HttpServerTest, DropFaultClosesAfterThatManyBodyBytes) {
  Fault fault;
  fault.kind = Fault::Kind::kDropAfterBytes;
  fault.bytes = 4;
  server.InjectFault("/upload", fault);
  const auto client = RawClient::Connect(server.Port());
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->Send(kUpload.substr(0, kUpload.size() - 6)));  // head + 4 body bytes
  EXPECT_EQ(client->ReadUntilClosed(3000), "");
  ASSERT_TRUE(server.WaitForRequests(1, 3000));
  const Request r = server.Requests()[0];
  EXPECT_EQ(r.bodyLength, 4u);
  EXPECT_FALSE(r.bodyComplete);
}

// A started server that answers with Echo.
std::unique_ptr<HttpServer> EchoServer(const HttpServer::Options& options) {
  auto server = std::make_unique<HttpServer>(options);
  server->SetHandler(Echo);
  EXPECT_TRUE(server->Start());
  return server;
}

// A client whose upload the server stalls after two body bytes: recorded, never answered.
std::unique_ptr<RawClient> StalledClient(HttpServer& server) {
  Fault fault;
  fault.kind = Fault::Kind::kStall;
  fault.bytes = 2;
  server.InjectFault("/upload", fault);
  auto client = RawClient::Connect(server.Port());
  EXPECT_TRUE(client && client->Send(kUpload));
  EXPECT_TRUE(server.WaitForRequests(1, 3000));
  EXPECT_TRUE(client && !client->ReadResponse(300));
  return client;
}

TEST(HttpServerStall, StallNeverAnswersAndStopStillReturns) {
  HttpServer server{HttpServer::Options{}};
  server.SetHandler(Echo);
  ASSERT_TRUE(server.Start());
  const auto client = StalledClient(server);
  ASSERT_TRUE(client);
  EXPECT_EQ(server.Requests()[0].bodyLength, 2u);
  server.Stop();  // must not hang on the stalled connection
  EXPECT_TRUE(client->ClosedWithin(3000));
}

// A stalled connection whose client gave up and closed ends, so its place goes to the next one.
TEST(HttpServerStall, AStallEndsWhenTheClientClosesAndFreesItsPlace) {
  HttpServer::Options options;
  options.maxConnections = 1;
  const auto server = EchoServer(options);
  ASSERT_TRUE(StalledClient(*server));  // closed again at once
  const auto next = ExchangeOnce(server->Port(), "GET /next HTTP/1.1\r\nHost: a\r\n\r\n");
  ASSERT_TRUE(next);
  EXPECT_EQ(next->body, "GET /next ");
}

TEST_F(HttpServerTest, DelayFaultAnswersNormallyButLater) {
  Fault fault;
  fault.kind = Fault::Kind::kDelay;
  fault.milliseconds = 300;
  server.InjectFault("/upload", fault);
  const auto start = std::chrono::steady_clock::now();
  const auto response = ExchangeOnce(server.Port(), kUpload);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "POST /upload/file 0123456789");
  EXPECT_GE(elapsed, std::chrono::milliseconds(300));
}

TEST(HttpServerStop, UnblocksIdleConnectionsAndRefusesNewOnes) {
  HttpServer server{HttpServer::Options{}};
  ASSERT_TRUE(server.Start());
  const uint16_t port = server.Port();
  const auto idle = RawClient::Connect(port);
  const auto halfHead = RawClient::Connect(port);
  ASSERT_TRUE(idle && halfHead);
  ASSERT_TRUE(halfHead->Send("GET / HTTP/1.1\r\nHo"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.Stop();
  EXPECT_TRUE(idle->ClosedWithin(3000));
  EXPECT_FALSE(RawClient::Connect(port));
}

// Starts serving threads like std::thread, except that the first `failures` starts and any start
// while `limit` of them live throw as std::thread does at a process limit; counts the most that
// lived at once.
class LimitedThreads {
 public:
  explicit LimitedThreads(int limit, int failures = 0) : limit(limit), failures(failures) {}
  std::function<std::thread(std::function<void()>)> Starter() {
    return [this](std::function<void()> serve) {
      std::lock_guard<std::mutex> lock(mutex);
      if (failures > 0 || live >= limit) {
        failures = std::max(failures - 1, 0);
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      most = std::max(most, ++live);
      return std::thread([this, serve = std::move(serve)] {
        serve();
        std::lock_guard<std::mutex> lock(mutex);
        --live;
      });
    };
  }
  int Most() {
    std::lock_guard<std::mutex> lock(mutex);
    return most;
  }

 private:
  std::mutex mutex;
  const int limit;
  int failures;
  int live = 0;
  int most = 0;
};

// Silence closes a connection after the time-out, whatever part of a request it is in; a peer that
// keeps sending, however slowly, is not cut.
TEST(HttpServerIdleTimeOut, ASilentConnectionIsClosedASlowOneIsNot) {
  HttpServer::Options options;
  options.idleTimeoutMs = 300;
  const auto server = EchoServer(options);
  struct Case {
    const char* sent;
    int status;  // 0: closed without an answer
  };
  const Case cases[] = {
      {"", 0},
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", 0},  // answered, then idle between requests
      {"GET / HTTP/1.1\r\nHo", 408},
      {"POST /up HTTP/1.1\r\nHost: a\r\nContent-Length: 9\r\n\r\nabc", 408},
      {"POST /up HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc", 408},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    const auto client = RawClient::Connect(server->Port());
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->Send(c.sent));
    if (std::string_view(c.sent).ends_with("\r\n\r\n")) {
      ASSERT_TRUE(client->ReadResponse());
    }
    EXPECT_FALSE(client->ClosedWithin(150));
    if (c.status != 0) {
      const auto answer = client->ReadResponse(3000);
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->status, c.status);
    }
    EXPECT_TRUE(client->ClosedWithin(3000));
  }
  const auto slow = RawClient::Connect(server->Port());
  ASSERT_TRUE(slow);
  ASSERT_TRUE(slow->Send("POST /up HTTP/1.1\r\nHost: a\r\nContent-Length: 8\r\n\r\n"));
  for (char c : std::string("01234567")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_TRUE(slow->Send(std::string(1, c)));
  }
  const auto answer = slow->ReadResponse();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "POST /up 01234567");
}

// Idle connections that fill every place (the cap, or the threads a process limit allows) do not
// keep a client with a request waiting: the one idle the longest gives its place up, long before
// the idle time-out. No more threads than the cap ever run.
TEST(HttpServerConnectionCap, ManyIdleConnectionsDoNotStopServiceForARealClient) {
  struct Case {
    unsigned cap;
    int threadLimit;
  };
  for (const Case& c : {Case{4, 100}, Case{100, 6}}) {
    SCOPED_TRACE(::testing::Message() << "cap " << c.cap << ", thread limit " << c.threadLimit);
    LimitedThreads threads(c.threadLimit);
    HttpServer::Options options;
    options.maxConnections = c.cap;
    options.startThread = threads.Starter();
    const auto server = EchoServer(options);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 12; ++i) {
      idle.push_back(RawClient::Connect(server->Port()));
      ASSERT_TRUE(idle.back());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const auto start = std::chrono::steady_clock::now();
    const auto response =
        ExchangeOnce(server->Port(), "GET /real HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "GET /real ");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_LE(threads.Most(), static_cast<int>(std::min<unsigned>(c.cap, c.threadLimit)));
  }
}

// A connection for which no thread can be made is closed unanswered; the server goes on and
// answers the next one.
TEST(HttpServerThreadStart, AFailedThreadStartLeavesTheServerRunning) {
  LimitedThreads threads(8, 3);
  HttpServer::Options options;
  options.startThread = threads.Starter();
  const auto server = EchoServer(options);
  for (int i = 0; i < 3; ++i) {
    const auto refused = RawClient::Connect(server->Port());
    ASSERT_TRUE(refused);
    ASSERT_TRUE(refused->Send("GET /refused HTTP/1.1\r\nHost: a\r\n\r\n"));
    EXPECT_TRUE(refused->ClosedWithin(3000));
  }
  const auto response = ExchangeOnce(server->Port(), "GET /served HTTP/1.1\r\nHost: a\r\n\r\n");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "GET /served ");
  EXPECT_TRUE(server->Requests().size() == 1 && server->Requests()[0].path == "/served");
}

// TLS

using ::onlineupload::testing::kEmulatedHosts;

X509* ReadCertificate(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "r");
  if (f == nullptr) return nullptr;
  X509* certificate = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  return certificate;
}

TEST(TestCertificates, ServerCertificateNamesEveryHostAndChainsToTheCa) {
  TemporaryDirectory directory;
  const auto certificates = TestCertificates::Generate(directory.Path(), kEmulatedHosts);
  ASSERT_TRUE(certificates);
  X509* server = ReadCertificate(certificates->CertificateFile());
  X509* ca = ReadCertificate(certificates->CaFile());
  ASSERT_TRUE(server && ca);
  for (const std::string& host : kEmulatedHosts) {
    EXPECT_EQ(X509_check_host(server, host.c_str(), host.size(), 0, nullptr), 1) << host;
  }
  EXPECT_EQ(X509_check_host(server, "localhost", 9, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ip_asc(server, "127.0.0.1", 0), 1);
  EXPECT_NE(X509_check_host(server, "evil.facebook.com", 17, 0, nullptr), 1);
  EXPECT_EQ(X509_check_ca(ca), 1);
  EXPECT_EQ(X509_check_ca(server), 0);

  X509_STORE* store = X509_STORE_new();
  X509_STORE_add_cert(store, ca);
  X509_STORE_CTX* context = X509_STORE_CTX_new();
  X509_STORE_CTX_init(context, store, server, nullptr);
  EXPECT_EQ(X509_verify_cert(context), 1)
      << X509_verify_cert_error_string(X509_STORE_CTX_get_error(context));
  X509_STORE_CTX_free(context);
  X509_STORE_free(store);
  X509_free(server);
  X509_free(ca);
}

// The files are named after the CA, "-ca" said once, the server's beside it.
TEST(TestCertificates, FilesAreNamedAfterTheCaOnce) {
  struct Case {
    const char* caName;
    const char* stem;
  };
  const Case cases[] = {{"onlineupload sandbox CA", "onlineupload-sandbox"},
                        {"another CA", "another"},
                        {"Test Root", "test-root"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caName);
    TemporaryDirectory directory;
    const auto certificates = TestCertificates::Generate(directory.Path(), {"a.test"}, c.caName);
    ASSERT_TRUE(certificates);
    const std::string stem = directory.Path() + "/" + c.stem;
    EXPECT_EQ(certificates->CaFile(), stem + "-ca.pem");
    EXPECT_EQ(certificates->CertificateFile(), stem + "-server.pem");
    EXPECT_EQ(certificates->KeyFile(), stem + "-server-key.pem");
    EXPECT_TRUE(std::filesystem::is_regular_file(certificates->CaFile()));
  }
}

class TlsServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    certificates = TestCertificates::Generate(directory.Path(), kEmulatedHosts);
    ASSERT_TRUE(certificates);
    HttpServer::Options options;
    options.tls = true;
    options.certificateFile = certificates->CertificateFile();
    options.keyFile = certificates->KeyFile();
    server = std::make_unique<HttpServer>(options);
    server->SetHandler(Echo);
    ASSERT_TRUE(server->Start());
  }
  TemporaryDirectory directory;
  std::unique_ptr<TestCertificates> certificates;
  std::unique_ptr<HttpServer> server;
};

TEST_F(TlsServerTest, VerifiedHandshakeForEveryHostAndExactRecording) {
  for (const std::string& host : kEmulatedHosts) {
    SCOPED_TRACE(host);
    long verify = -1;
    const auto client =
        RawClient::ConnectTls(server->Port(), certificates->CaFile(), host, &verify);
    ASSERT_TRUE(client) << X509_verify_cert_error_string(verify);
    const std::string request =
        "POST /x HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2\r\n\r\nok";
    ASSERT_TRUE(client->Send(request));
    const auto response = client->ReadResponse();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, "POST /x ok");
    const Request last = server->Requests().back();
    EXPECT_EQ(last.raw, request);
    EXPECT_TRUE(last.secure);
  }
}

TEST_F(TlsServerTest, ClientsRejectOtherHostsAndOtherCas) {
  long verify = 0;
  EXPECT_FALSE(
      RawClient::ConnectTls(server->Port(), certificates->CaFile(), "www.example.org", &verify));
  EXPECT_EQ(verify, X509_V_ERR_HOSTNAME_MISMATCH);

  const auto stranger =
      TestCertificates::Generate(directory.Path(), {"www.facebook.com"}, "another CA");
  ASSERT_TRUE(stranger);
  EXPECT_NE(stranger->CaFile(), certificates->CaFile());
  EXPECT_FALSE(
      RawClient::ConnectTls(server->Port(), stranger->CaFile(), "www.facebook.com", &verify));
  EXPECT_EQ(verify, X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY);
  EXPECT_TRUE(server->Requests().empty());
}

// The time-out holds over TLS too: for a handshake that never starts and for a request cut short.
TEST(TlsIdleTimeOut, AHandshakeNeverStartedAndAHalfRequestAreClosed) {
  TemporaryDirectory directory;
  const auto certificates = TestCertificates::Generate(directory.Path(), {"www.facebook.com"});
  ASSERT_TRUE(certificates);
  HttpServer::Options options;
  options.tls = true;
  options.certificateFile = certificates->CertificateFile();
  options.keyFile = certificates->KeyFile();
  options.idleTimeoutMs = 300;
  const auto server = EchoServer(options);
  const auto silent = RawClient::Connect(server->Port());
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->ClosedWithin(3000));
  const auto half =
      RawClient::ConnectTls(server->Port(), certificates->CaFile(), "www.facebook.com");
  ASSERT_TRUE(half);
  ASSERT_TRUE(half->Send("GET / HTTP/1.1\r\nHo"));
  const auto answer = half->ReadResponse(3000);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 408);
  EXPECT_TRUE(half->ClosedWithin(3000));
}

TEST(TlsExpired, ExpiredServerCertificateIsRejected) {
  TemporaryDirectory directory;
  const auto expired = TestCertificates::GenerateWithValidity(
      directory.Path(), {"www.facebook.com"}, "expired", -7200, -3600);
  ASSERT_TRUE(expired);
  HttpServer::Options options;
  options.tls = true;
  options.certificateFile = expired->CertificateFile();
  options.keyFile = expired->KeyFile();
  HttpServer server(options);
  ASSERT_TRUE(server.Start());
  long verify = 0;
  EXPECT_FALSE(
      RawClient::ConnectTls(server.Port(), expired->CaFile(), "www.facebook.com", &verify));
  EXPECT_EQ(verify, X509_V_ERR_CERT_HAS_EXPIRED);
}

TEST(HttpServerStart, FailsOnMissingCertificateOrBusyPort) {
  HttpServer::Options tls;
  tls.tls = true;
  tls.certificateFile = "/nonexistent/cert.pem";
  tls.keyFile = "/nonexistent/key.pem";
  EXPECT_FALSE(HttpServer(tls).Start());

  HttpServer first{HttpServer::Options{}};
  ASSERT_TRUE(first.Start());
  HttpServer::Options same;
  same.port = first.Port();
  EXPECT_FALSE(HttpServer(same).Start());
}

}  // namespace
}  // namespace onlineupload::sandbox
