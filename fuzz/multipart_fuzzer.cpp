// multipart_fuzzer.cpp - the sandbox's multipart reader on arbitrary bodies: an accepted body has
// parts whose contents lie inside it, carry no delimiter and have a name; a body read from a file
// gives the same verdict and parts as the same body in memory. Input: the Content-Type value,
// NUL, the body.
#include <stdlib.h>

#include <filesystem>

#include "fuzz_input.h"
#include "sandbox/multipart.h"

using namespace onlineupload;
using namespace onlineupload::sandbox;
using onlineupload::fuzz::Check;

namespace {

// Parses each body from memory and, when a temporary directory could be made, again from a file,
// and requires both readings to agree. An accepted form is then walked in order against the raw
// body, using the addresses of the content views to prove where each part lies. The directory name
// is set once before the first input; while it is empty the file comparison is left out.
std::string bodyDirectory;

void CheckSameAsFromFile(std::string_view contentType, std::string_view body,
                         const MultipartForm& inMemory) {
  std::shared_ptr<BodyFile> file = BodyFile::Create(bodyDirectory);
  Check(file && file->Append(body), "the body is written to its file");
  MultipartForm fromFile = ParseMultipart(contentType, std::shared_ptr<const BodyFile>(file));
  // Only the verdicts are compared, not the error texts. A refused body ends here, since its parts
  // carry no promise.
  Check(fromFile.Ok() == inMemory.Ok(), "a body in a file gets the verdict it gets in memory");
  if (!inMemory.Ok()) return;
  // The equal part counts established here are what lets the loop below index both lists with one
  // counter.
  Check(fromFile.boundary == inMemory.boundary && fromFile.parts.size() == inMemory.parts.size(),
        "a body in a file has the same parts");
  for (size_t i = 0; i < inMemory.parts.size(); ++i) {
    const MultipartPart& a = inMemory.parts[i];
    const MultipartPart& b = fromFile.parts[i];
    Check(a.name == b.name && a.filename == b.filename && a.contentType == b.contentType &&
              a.content == b.content && b.Size() == a.content.size(),
          "each part read from a file is the part read in memory");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // mkdtemp replaces the X characters in place, so it needs a writable string, and the same string
  // then holds the real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "multipart-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) bodyDirectory = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [contentType, body] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  std::string error;
  std::optional<std::string> boundary = MultipartBoundary(contentType, &error);
  if (boundary)
    Check(!boundary->empty() && boundary->size() <= 70, "a boundary has 1 to 70 characters");
  MultipartForm form = ParseMultipart(contentType, body);
  if (!bodyDirectory.empty()) CheckSameAsFromFile(contentType, body, form);
  if (!form.Ok()) return 0;
  // has_value() comes first, so a form accepted without a boundary is reported instead of
  // dereferencing an empty optional.
  Check(boundary.has_value() && form.boundary == *boundary,
        "an accepted body has the type's boundary");
  Check(!form.parts.empty(), "an accepted body has parts");
  Check(body.starts_with("--" + form.boundary), "an accepted body starts with a delimiter");
  std::string delimiter = "\r\n--" + form.boundary;
  // Moves to the end of each part's content in turn, so parts that overlap or come out of order
  // fail the check. Comparing addresses works only because the contents are views into body.
  const char* previousEnd = body.data();
  for (const MultipartPart& part : form.parts) {
    Check(part.content.data() >= previousEnd &&
              part.content.data() + part.content.size() <= body.data() + body.size(),
          "a part's content lies inside the body, after the previous part");
    previousEnd = part.content.data() + part.content.size();
    Check(std::string_view(part.content.data(), part.content.size() + delimiter.size()) ==
              std::string(part.content) + delimiter,
          "a part's content ends at a delimiter");
    // Ending at a delimiter is not enough: a content that ran over one delimiter and stopped at
    // the next would pass the check above.
    Check(part.content.find(delimiter) == std::string_view::npos, "no content holds a delimiter");
    Check(form.Find(part.name) != nullptr && form.Count(part.name) >= 1, "a part is found by name");
  }
  return 0;
}
