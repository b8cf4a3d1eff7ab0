// multipart_roundtrip_fuzzer.cpp - a body laid out as the poster lays it out (form fields, then
// file parts, then the close) reads back in the sandbox part by part: names and file names as
// quoted, contents byte for byte, whatever the values hold.
#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz_input.h"
#include "net/multipart_layout.h"
#include "sandbox/multipart.h"

using namespace onlineupload;
using onlineupload::fuzz::Check;

namespace {

struct Sent {
  std::string name;
  std::optional<std::string> filename;
  std::string contentType;
  std::string content;
};

std::string ContentTypeFrom(FuzzedDataProvider& input) {
  static constexpr std::string_view kTypes[] = {
      "application/octet-stream", "video/mp4", "application/atom+xml; charset=UTF-8", "text/plain"};
  return std::string(kTypes[input.ConsumeIntegralInRange<size_t>(0, std::size(kTypes) - 1)]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string boundary = std::string(27, '-') + std::to_string(input.ConsumeIntegral<uint32_t>());
  std::vector<Sent> sent;
  size_t fields = input.ConsumeIntegralInRange<size_t>(0, 4);
  size_t files = input.ConsumeIntegralInRange<size_t>(fields == 0 ? 1 : 0, 3);
  for (size_t i = 0; i < fields; ++i)
    sent.push_back({input.ConsumeRandomLengthString(64), std::nullopt, "",
                    input.ConsumeRandomLengthString(256)});
  for (size_t i = 0; i < files; ++i) {
    std::string name = input.ConsumeRandomLengthString(64);
    std::string filename = input.ConsumeRandomLengthString(128);
    std::string type = ContentTypeFrom(input);
    sent.push_back({name, filename, type, input.ConsumeRandomLengthString(512)});
  }
  std::string body;
  for (const Sent& part : sent) {
    // A content that holds the delimiter cannot be sent with this boundary; the poster's is random.
    if (part.content.find("\r\n--" + boundary) != std::string::npos ||
        (part.content + "\r\n").find("\r\n--" + boundary) != std::string::npos)
      return 0;
    body += part.filename ? FilePartHeader(boundary, part.name, *part.filename, part.contentType)
                          : FormFieldHeader(boundary, part.name);
    body += part.content;
    body += kCrlf;
  }
  body += ClosingDelimiter(boundary);

  sandbox::MultipartForm form =
      sandbox::ParseMultipart("multipart/form-data; boundary=" + boundary, body);
  if (!form.Ok()) fuzz::Fail(form.error.c_str());
  Check(form.parts.size() == sent.size(), "every part reads back");
  for (size_t i = 0; i < sent.size(); ++i) {
    const sandbox::MultipartPart& part = form.parts[i];
    Check(part.name == QuotePartHeaderValue(sent[i].name), "the name reads back as quoted");
    Check(part.filename.has_value() == sent[i].filename.has_value(),
          "a file part keeps its filename");
    if (sent[i].filename) {
      Check(*part.filename == QuotePartHeaderValue(*sent[i].filename), "the filename reads back");
      Check(part.contentType == sent[i].contentType, "the content type reads back");
    }
    Check(part.content == sent[i].content, "the content reads back byte for byte");
  }
  return 0;
}
