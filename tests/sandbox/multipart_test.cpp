// multipart_test.cpp - the sandbox's strict multipart/form-data reader: what it accepts exactly
// and each malformation it refuses.
#include "sandbox/multipart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "sandbox/server/body_file.h"
#include "sandbox/temporary_directory.h"

namespace onlineupload::sandbox {
namespace {

// Checks the strict multipart/form-data parser by feeding it hand-built bodies and comparing the
// parts it returns, or its refusal, with what the text dictates. WellFormedBody supplies the valid
// body; the accepting tests vary its padding, ending or file content, and the refusals break it or
// a short body built on the same boundary. The fixture's Parse sends the text through memory or
// through a file according to the test parameter, so both overloads of ParseMultipart have to
// reach the same result.
const std::string kBoundary = "---------------------------0A1B2C3D4E5F";
const std::string kType = "multipart/form-data; boundary=" + kBoundary;

// Two fields and a file, laid out as the library's poster writes them.
std::string WellFormedBody(const std::string& fileContent = "0123\r\n--x6789") {
  // The CRLF before a delimiter belongs to the delimiter, not to the content: the description part
  // has just that CRLF after its blank line, so its content is empty. The default file content
  // holds a CRLF and two dashes followed by x, which has to stay content because the boundary does
  // not follow.
  return "--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"title\"\r\n\r\n"
         "Caf\xC3\xA9 \"quoted\"\r\n" +
         "--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"description\"\r\n\r\n"
         "\r\n" +
         "--" + kBoundary + "\r\n" +
         "Content-Disposition: form-data; name=\"file\"; filename=\"C:\\videos\\clip; one.mp4\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\n" +
         fileContent + "\r\n" + "--" + kBoundary + "--\r\n";
}

// Every case runs on a body in memory and on the same body in a file, as the server keeps a body
// too long for memory.
class Multipart : public ::testing::TestWithParam<bool> {
 protected:
  bool InFile() const { return GetParam(); }
  MultipartForm Parse(const std::string& contentType, const std::string& body) {
    if (!InFile()) return ParseMultipart(contentType, body);
    std::shared_ptr<BodyFile> file = BodyFile::Create(directory.Path() + "/incoming");
    // A non-fatal check, because the ASSERT macros return without a value and so cannot be used in
    // a function that returns a form.
    EXPECT_TRUE(file && file->Append(body));
    return ParseMultipart(contentType, std::shared_ptr<const BodyFile>(file));
  }
  // Belongs to the fixture, so the body file's directory outlives the forms, which are locals of
  // the test bodies.
  TemporaryDirectory directory;
};

// Bool() runs every test twice, with false and then true; the lambda turns these into the name
// endings Memory and File.
INSTANTIATE_TEST_SUITE_P(InMemoryAndInAFile, Multipart, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_P(Multipart, ReadsFieldsAndFilesExactly) {
  const std::string body = WellFormedBody();
  const MultipartForm form = Parse(kType, body);
  ASSERT_TRUE(form.Ok()) << form.error;
  ASSERT_EQ(form.parts.size(), 3u);
  EXPECT_EQ(form.boundary, kBoundary);
  EXPECT_EQ(form.Find("title")->content, "Caf\xC3\xA9 \"quoted\"");
  EXPECT_FALSE(form.Find("title")->filename);
  EXPECT_EQ(form.Find("description")->content, "");
  const MultipartPart* file = form.Find("file");
  ASSERT_NE(file, nullptr);
  // The quoted value is kept literally: the semicolon does not end the parameter, and the
  // backslashes are neither dropped nor used to cut the path down to its last component.
  EXPECT_EQ(file->filename.value_or(""), "C:\\videos\\clip; one.mp4");
  EXPECT_EQ(file->contentType, "application/octet-stream");
  EXPECT_EQ(file->content, "0123\r\n--x6789");
  EXPECT_EQ(form.Count("file"), 1u);
}

TEST_P(Multipart, AcceptsQuotedBoundaryPaddingAndNoFinalCrlf) {
  std::string body = WellFormedBody();
  body.resize(body.size() - 2);  // no CRLF after the close delimiter
  EXPECT_TRUE(Parse("Multipart/Form-Data; boundary=\"" + kBoundary + "\"", body).Ok());

  std::string padded = WellFormedBody();
  // The offset skips the two dashes and the boundary, so the padding lands between the delimiter
  // and its CRLF. The next insertion uses the same offset and makes the padding 10002 bytes long.
  padded.insert(2 + kBoundary.size(), " \t");  // transport padding after the first delimiter
  EXPECT_TRUE(Parse(kType, padded).Ok());
  // Padding longer than any read window.
  padded.insert(2 + kBoundary.size(), std::string(10000, ' '));
  EXPECT_TRUE(Parse(kType, padded).Ok());
}

TEST_P(Multipart, RefusesMalformedBodies) {
  const std::string good = WellFormedBody();
  const std::string d = "--" + kBoundary;
  struct Case {
    const char* name;
    std::string contentType;
    std::string body;
  };
  // The first rows vary the content type over a valid body, the later ones the body under a valid
  // type. Cutting the last 4 bytes of the good body removes the two dashes and CRLF that close it;
  // adding CRLF again leaves an ordinary delimiter with no part behind it. The X-Long value alone
  // is 65536 bytes, so its name and the other header push the block over 64 KiB.
  const Case cases[] = {
      {"other content type", "application/x-www-form-urlencoded", good},
      {"no boundary parameter", "multipart/form-data", good},
      {"empty boundary", "multipart/form-data; boundary=", good},
      {"boundary over 70 characters", "multipart/form-data; boundary=" + std::string(71, 'a'),
       good},
      {"boundary with a forbidden character", "multipart/form-data; boundary=ab<cd", good},
      {"boundary of another body",
       "multipart/form-data; boundary=---------------------------FFFFFFFFFFFF", good},
      {"preamble", kType, "preamble\r\n" + good},
      {"no close delimiter", kType, good.substr(0, good.size() - 4) + "\r\n"},
      {"body cut inside the file", kType, good.substr(0, good.size() - 60)},
      {"bytes after the close", kType, good + "trailing"},
      {"second CRLF after the close", kType, good + "\r\n"},
      {"junk after a delimiter", kType,
       d + "x\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n" + d + "--\r\n"},
      {"part without headers", kType, d + "\r\n\r\nvalue\r\n" + d + "--\r\n"},
      {"part without Content-Disposition", kType,
       d + "\r\nContent-Type: text/plain\r\n\r\nv\r\n" + d + "--\r\n"},
      {"disposition not form-data", kType,
       d + "\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nv\r\n" + d + "--\r\n"},
      {"part without a name", kType,
       d + "\r\nContent-Disposition: form-data; filename=\"f\"\r\n\r\nv\r\n" + d + "--\r\n"},
      {"unterminated quote", kType,
       d + "\r\nContent-Disposition: form-data; name=\"a\r\n\r\nv\r\n" + d + "--\r\n"},
      {"two dispositions", kType,
       d +
           "\r\nContent-Disposition: form-data; name=\"a\"\r\nContent-Disposition: form-data; "
           "name=\"b\"\r\n\r\nv\r\n" +
           d + "--\r\n"},
      {"header line without colon", kType,
       d + "\r\nContent-Disposition: form-data; name=\"a\"\r\nbogus\r\n\r\nv\r\n" + d + "--\r\n"},
      {"headers never end", kType, d + "\r\nContent-Disposition: form-data; name=\"a\"\r\n"},
      {"no parts", kType, d + "--\r\n"},
      {"LF instead of CRLF", kType,
       d + "\nContent-Disposition: form-data; name=\"a\"\n\nv\n" + d + "--\n"},
      {"part headers over 64 KiB", kType,
       d + "\r\nContent-Disposition: form-data; name=\"a\"\r\nX-Long: " +
           std::string(64 * 1024, 'x') + "\r\n\r\nv\r\n" + d + "--\r\n"},
  };
  for (const Case& c : cases) {
    const MultipartForm form = Parse(c.contentType, c.body);
    EXPECT_FALSE(form.Ok()) << c.name;
  }
}

// A content longer than memory takes stays in the body file and is copied out of it whole; a
// delimiter is found also where it straddles two read windows, and a near-delimiter is content.
TEST_P(Multipart, ALongContentIsFoundAcrossReadWindowsAndCopiedWhole) {
  // Differs from a real delimiter in its last byte only, so a search that stops comparing early
  // would end the file here.
  const std::string nearDelimiter = "\r\n--" + kBoundary.substr(0, kBoundary.size() - 1) + "X";
  std::string content;
  // Stops at 2097142 bytes, 10 short of 2 MiB. Since 7 is odd, the pattern runs through all 256
  // byte values before it repeats, zero bytes included.
  for (size_t i = 0; content.size() < (2u << 20) - 10; ++i) content += static_cast<char>(i * 7);
  // Overwrites as many bytes as it inserts, so the length stays the same; the text starts 20 bytes
  // before the 1 MiB mark of the content and runs past it.
  content.replace((1u << 20) - 20, nearDelimiter.size(), nearDelimiter);
  const std::string body = WellFormedBody(content);
  const MultipartForm form = Parse(kType, body);
  ASSERT_TRUE(form.Ok()) << form.error;
  const MultipartPart* file = form.Find("file");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), content.size());
  // Only a body that was parsed from a file can leave a part's content there; from memory the
  // pointer is null whatever the length.
  EXPECT_EQ(file->file != nullptr, InFile());
  EXPECT_EQ(form.Find("title")->content, "Caf\xC3\xA9 \"quoted\"");
  const std::string copy = directory.Path() + "/copy.bin";
  ASSERT_TRUE(file->CopyContentTo(copy));
  std::ifstream in(copy, std::ios::binary);
  const std::string copied((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Compared inside EXPECT_TRUE so that a mismatch reports the copied size instead of printing two
  // binary strings of 2 MiB.
  EXPECT_TRUE(copied == content) << "copied " << copied.size() << " bytes";
}

}  // namespace
}  // namespace onlineupload::sandbox
