// multipart_fuzzer.cpp - the sandbox's multipart reader on arbitrary bodies: an accepted body has
// parts whose contents lie inside it, carry no delimiter and have a name. Input: the
// Content-Type value, NUL, the body.
#include "fuzz_input.h"
#include "sandbox/multipart.h"

using namespace onlineupload;
using namespace onlineupload::sandbox;
using onlineupload::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto [contentType, body] = fuzz::SplitAtNul(fuzz::AsText(data, size));
  std::string error;
  std::optional<std::string> boundary = MultipartBoundary(contentType, &error);
  if (boundary)
    Check(!boundary->empty() && boundary->size() <= 70, "a boundary has 1 to 70 characters");
  MultipartForm form = ParseMultipart(contentType, body);
  if (!form.Ok()) return 0;
  Check(boundary.has_value() && form.boundary == *boundary,
        "an accepted body has the type's boundary");
  Check(!form.parts.empty(), "an accepted body has parts");
  Check(body.starts_with("--" + form.boundary), "an accepted body starts with a delimiter");
  std::string delimiter = "\r\n--" + form.boundary;
  const char* previousEnd = body.data();
  for (const MultipartPart& part : form.parts) {
    Check(part.content.data() >= previousEnd &&
              part.content.data() + part.content.size() <= body.data() + body.size(),
          "a part's content lies inside the body, after the previous part");
    previousEnd = part.content.data() + part.content.size();
    Check(std::string_view(part.content.data(), part.content.size() + delimiter.size()) ==
              std::string(part.content) + delimiter,
          "a part's content ends at a delimiter");
    Check(part.content.find(delimiter) == std::string_view::npos, "no content holds a delimiter");
    Check(form.Find(part.name) != nullptr && form.Count(part.name) >= 1, "a part is found by name");
  }
  return 0;
}
