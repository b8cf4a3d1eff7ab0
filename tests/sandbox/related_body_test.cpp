// related_body_test.cpp - the emulated YouTube's multipart/related reader, on a body in memory and
// on the same body in a file as the server keeps one too long for memory.
#include "sandbox/services/youtube/related_body.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "sandbox/server/body_file.h"
#include "sandbox/temporary_directory.h"
#include "support/random_content.h"

namespace onlineupload::sandbox::youtube {
namespace {

// Runs the multipart/related reader over an Atom entry followed by a video, over a minimal body
// and over malformed ones. Parse wraps the text in a Request, with the body held in memory or in a
// file as the test parameter says, and the tests compare the parts or look for a non-empty error.
// The parts refer back to their request, so the fixture keeps the requests and the directory until
// the test ends.
const std::string kType = "multipart/related; boundary=\"f93dcbA3\"";

std::string RelatedBodyWith(const std::string& video) {
  // The second part writes its content-type in lower case, so the reader has to match header names
  // without regard to case.
  return "--f93dcbA3\r\nContent-Type: application/atom+xml; charset=UTF-8\r\n\r\n<entry/>\r\n"
         "--f93dcbA3\r\ncontent-type: video/quicktime\r\nContent-Transfer-Encoding: "
         "binary\r\n\r\n" +
         video + "\r\n--f93dcbA3--\r\n";
}

class Related : public ::testing::TestWithParam<bool> {
 protected:
  bool InFile() const { return GetParam(); }
  // The parts point into the request's body, so every request lives as long as the test.
  RelatedBody Parse(const std::string& contentType, const std::string& body) {
    Request& request = requests.emplace_back();
    request.headers.push_back({"Content-Type", contentType});
    // The length of the whole body, also in the file case, where request.body holds no more than
    // its first 100 bytes.
    request.bodyLength = body.size();
    request.bodyComplete = true;
    if (!InFile()) {
      request.body = body;
      return ParseRelatedBody(request);
    }
    std::shared_ptr<BodyFile> file = BodyFile::Create(directory.Path() + "/incoming");
    EXPECT_TRUE(file && file->Append(body));
    request.body = body.substr(0, 100);  // the server keeps only the start in memory
    request.bodyFile = file;
    return ParseRelatedBody(request);
  }
  // Goes through a copy on disk, so it works alike for a part held in memory and one left in the
  // body file.
  std::string Content(const MultipartPart& part) {
    const std::string path = directory.Path() + "/content";
    EXPECT_TRUE(part.CopyContentTo(path));
    return onlineupload::testing::FileContent(path).value_or("<unreadable>");
  }
  // Declared before requests and so destroyed after them, when their body files have been
  // released.
  TemporaryDirectory directory;
  // A list, because adding a request leaves the earlier ones where they are; a vector could move
  // them while parts still point into them.
  std::list<Request> requests;
};

INSTANTIATE_TEST_SUITE_P(InMemoryAndInAFile, Related, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(Related, ReadsTheEntryAndTheVideoExactly) {
  // The video ends in a delimiter that lacks its last character, 3; the CRLF and the real
  // delimiter follow directly.
  const RelatedBody related = Parse(kType, RelatedBodyWith("MOOV\r\n--f93dcbA"));
  ASSERT_EQ(related.error, "");
  ASSERT_EQ(related.parts.size(), 2u);
  EXPECT_EQ(related.parts[0].contentType, "application/atom+xml; charset=UTF-8");
  EXPECT_EQ(related.parts[0].content, "<entry/>");
  EXPECT_EQ(related.parts[1].contentType, "video/quicktime");
  EXPECT_EQ(related.parts[1].content, "MOOV\r\n--f93dcbA");

  // The empty line right after the delimiter means a part without headers, which is accepted here
  // with an empty content type, as is a close delimiter without a final CRLF.
  const RelatedBody bare = Parse(kType, "--f93dcbA3\r\n\r\nno headers\r\n--f93dcbA3--");
  ASSERT_EQ(bare.error, "");
  ASSERT_EQ(bare.parts.size(), 1u);
  EXPECT_EQ(bare.parts[0].contentType, "");
  EXPECT_EQ(bare.parts[0].content, "no headers");
}

TEST_P(Related, AVideoTooLongForMemoryStaysInTheFileWhole) {
  const std::string video =
      onlineupload::testing::RandomContent(kMultipartMemoryPartLimit + 4097, 5);
  const RelatedBody related = Parse(kType, RelatedBodyWith(video));
  ASSERT_EQ(related.error, "");
  ASSERT_EQ(related.parts.size(), 2u);
  EXPECT_EQ(related.parts[0].content, "<entry/>");
  const MultipartPart& part = related.parts[1];
  EXPECT_EQ(part.Size(), video.size());
  EXPECT_EQ(part.file != nullptr, InFile());
  EXPECT_TRUE(Content(part) == video);
}

TEST_P(Related, RefusesMalformedBodies) {
  const std::string good = RelatedBodyWith("MOOV");
  const struct {
    const char* name;
    std::string type;
    std::string body;
  } cases[] = {
      {"form data type", "multipart/form-data; boundary=f93dcbA3", good},
      {"no boundary", "multipart/related", good},
      {"preamble", kType, "preamble\r\n" + good},
      {"no close delimiter", kType, good.substr(0, good.size() - 4)},
      {"no blank line before the next delimiter", kType,
       "--f93dcbA3\r\nContent-Type: a/b\r\n--f93dcbA3\r\nContent-Type: c/d\r\n\r\nx\r\n"
       "--f93dcbA3--\r\n"},
      {"delimiter right after the headers", kType,
       "--f93dcbA3\r\nContent-Type: a/b\r\n\r\n--f93dcbA3\r\n\r\nx\r\n--f93dcbA3--\r\n"},
      {"delimiter right after the first", kType, "--f93dcbA3\r\n\r\n--f93dcbA3--\r\n"},
      {"malformed delimiter", kType,
       "--f93dcbA3\r\n\r\nx\r\n--f93dcbA3 junk\r\n\r\ny\r\n--f93dcbA3--"},
      {"header block too long", kType,
       "--f93dcbA3\r\nX-Long: " + std::string(kRelatedMaxPartHeadBytes, 'h') +
           "\r\n\r\nx\r\n--f93dcbA3--\r\n"},
  };
  for (const auto& c : cases) {
    // Names the row in every failure below, including the checks inside Parse.
    SCOPED_TRACE(c.name);
    EXPECT_NE(Parse(c.type, c.body).error, "");
  }
}

}  // namespace
}  // namespace onlineupload::sandbox::youtube
