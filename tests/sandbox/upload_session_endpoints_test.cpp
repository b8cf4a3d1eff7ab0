// upload_session_endpoints_test.cpp - the sandbox's three upload session dialects answered
// directly: offsets, 308 with Range, tus headers, 409 on a wrong offset, sessions gone.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sandbox/sessions/google_session_endpoint.h"
#include "sandbox/sessions/graph_session_endpoint.h"
#include "sandbox/sessions/tus_session_endpoint.h"
#include "support/local_servers.h"
#include "support/random_content.h"

namespace onlineupload::sandbox {
namespace {

enum class Dialect { kGoogle, kTus, kGraph };

std::string HeaderOf(const Response& response, const std::string& name) {
  for (const HeaderField& field : response.headers) {
    if (field.name == name) return field.value;
  }
  return "(none)";
}

class UploadSessionEndpointsTest : public ::testing::TestWithParam<Dialect> {
 protected:
  UploadSessionEndpointsTest() : store(directory.Path()), id(store.Create(10)) {}

  // The request that brings bytes at offset, in the dialect's own form.
  static Request Transfer(uint64_t offset, const std::string& bytes) {
    Request request;
    request.body = bytes;
    switch (GetParam()) {
      case Dialect::kGoogle:
        request.method = "PUT";
        request.headers = {{"Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                 std::to_string(offset + bytes.size() - 1) +
                                                 "/10"}};
        break;
      case Dialect::kTus:
        request.method = "PATCH";
        request.headers = {{"Tus-Resumable", "1.0.0"},
                           {"Upload-Offset", std::to_string(offset)},
                           {"Content-Type", "application/offset+octet-stream"}};
        break;
      case Dialect::kGraph:
        request.method = "POST";
        request.headers = {{"file_offset", std::to_string(offset)}};
        break;
    }
    return request;
  }

  Response Answer(const Request& request) {
    const SessionCompletion complete = [this](const UploadSessionState& session) {
      ++completions;
      Response response;
      response.status = 201;
      response.body = "{\"h\":\"2:" + session.id + "\"}";
      return response;
    };
    switch (GetParam()) {
      case Dialect::kGoogle:
        return AnswerGoogleSession(store, id, request, complete);
      case Dialect::kTus:
        return AnswerTusSession(store, id, request, complete);
      case Dialect::kGraph:
        break;
    }
    return AnswerGraphSession(store, id, request, complete);
  }

  testing::TemporaryDirectory directory;
  UploadSessionStore store;
  std::string id;
  int completions = 0;
};

TEST_P(UploadSessionEndpointsTest, TakesBytesInOrderAndRefusesAWrongOffsetWith409) {
  Response first = Answer(Transfer(0, "0123"));
  EXPECT_LT(first.status, 400);
  EXPECT_EQ(Answer(Transfer(3, "3456")).status, 409);
  EXPECT_EQ(Answer(Transfer(5, "56789")).status, 409);
  EXPECT_EQ(Answer(Transfer(4, "456789xx")).status, 400);  // past the announced length
  EXPECT_EQ(store.Find(id)->offset, 4u);
  EXPECT_EQ(completions, 0);
  Response last = Answer(Transfer(4, "456789"));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(testing::FileContent(store.Find(id)->filePath), "0123456789");
  if (GetParam() != Dialect::kTus) {
    EXPECT_EQ(last.body, "{\"h\":\"2:" + id + "\"}");
  }
}

TEST_P(UploadSessionEndpointsTest, AnUnknownSessionIs404AndAForgottenOne410) {
  id = "nosuchsession";
  EXPECT_EQ(Answer(Transfer(0, "0123")).status, 404);
  id = store.Create(10);
  ASSERT_TRUE(store.Forget(id));
  EXPECT_EQ(Answer(Transfer(0, "0123")).status, 410);
}

INSTANTIATE_TEST_SUITE_P(Dialects, UploadSessionEndpointsTest,
                         ::testing::Values(Dialect::kGoogle, Dialect::kTus, Dialect::kGraph));

class SessionStatusTest : public ::testing::Test {
 protected:
  SessionStatusTest() : store(directory.Path()), id(store.Create(10)) {}
  testing::TemporaryDirectory directory;
  UploadSessionStore store;
  std::string id;
  const SessionCompletion complete = [](const UploadSessionState&) { return Response{}; };
};

TEST_F(SessionStatusTest, GoogleStatusQueryAnswers308WithTheRangeHeld) {
  Request query;
  query.method = "PUT";
  query.headers = {{"Content-Range", "bytes */10"}};
  Response fresh = AnswerGoogleSession(store, id, query, complete);
  EXPECT_EQ(fresh.status, 308);
  EXPECT_EQ(HeaderOf(fresh, "Range"), "(none)");
  store.AppendBytes(id, 0, "0123456");
  EXPECT_EQ(HeaderOf(AnswerGoogleSession(store, id, query, complete), "Range"), "bytes=0-6");
  query.headers = {{"Content-Range", "bytes */11"}};
  EXPECT_EQ(AnswerGoogleSession(store, id, query, complete).status, 400);
}

TEST_F(SessionStatusTest, TusHeadTellsOffsetAndLengthAndPatchNeedsItsHeaders) {
  store.AppendBytes(id, 0, "012");
  Request head;
  head.method = "HEAD";
  head.headers = {{"Tus-Resumable", "1.0.0"}};
  const Response answer = AnswerTusSession(store, id, head, complete);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(HeaderOf(answer, "Upload-Offset"), "3");
  EXPECT_EQ(HeaderOf(answer, "Upload-Length"), "10");
  EXPECT_EQ(HeaderOf(answer, "Tus-Resumable"), "1.0.0");
  EXPECT_EQ(HeaderOf(answer, "Cache-Control"), "no-store");

  Request patch;
  patch.method = "PATCH";
  patch.body = "3";
  patch.headers = {{"Upload-Offset", "3"}, {"Content-Type", "application/offset+octet-stream"}};
  const Response noVersion = AnswerTusSession(store, id, patch, complete);
  EXPECT_EQ(noVersion.status, 412);
  EXPECT_EQ(HeaderOf(noVersion, "Tus-Version"), "1.0.0");
  patch.headers = {{"Tus-Resumable", "1.0.0"},
                   {"Upload-Offset", "3"},
                   {"Content-Type", "application/octet-stream"}};
  EXPECT_EQ(AnswerTusSession(store, id, patch, complete).status, 415);
  patch.headers[2].value = "application/offset+octet-stream";
  const Response taken = AnswerTusSession(store, id, patch, complete);
  EXPECT_EQ(taken.status, 204);
  EXPECT_EQ(HeaderOf(taken, "Upload-Offset"), "4");
}

TEST_F(SessionStatusTest, GraphGetTellsTheFileOffsetAndPostNeedsIt) {
  store.AppendBytes(id, 0, "01234");
  Request get;
  get.method = "GET";
  const Response answer = AnswerGraphSession(store, id, get, complete);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "{\"id\":\"upload:" + id + "\",\"file_offset\":5}");
  Request post;
  post.method = "POST";
  post.body = "5";
  EXPECT_EQ(AnswerGraphSession(store, id, post, complete).status, 400);
}

}  // namespace
}  // namespace onlineupload::sandbox
