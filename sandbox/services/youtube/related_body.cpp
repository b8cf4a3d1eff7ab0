// related_body.cpp - a multipart/related body (RFC 2387), the form the data API's documentation
// gives for a direct upload: the Atom entry part, then the video part.
#include "sandbox/services/youtube/related_body.h"

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox::youtube {
namespace {

constexpr std::string_view kCrlf = "\r\n";
constexpr uint64_t kNowhere = UINT64_MAX;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The boundary parameter, quotes removed; empty when there is none.
std::string BoundaryOf(std::string_view contentType) {
  size_t at = ToLowerAscii(std::string(contentType)).find("boundary=");
  if (at == std::string::npos) return "";
  std::string_view value = contentType.substr(at + 9);
  value = value.substr(0, value.find(';'));
  value = Trimmed(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  return value.size() <= 70 ? std::string(value) : "";
}

std::string ContentTypeOf(std::string_view headers) {
  while (!headers.empty()) {
    const size_t end = headers.find(kCrlf);
    const std::string_view line = headers.substr(0, end);
    headers = end == std::string_view::npos ? std::string_view() : headers.substr(end + 2);
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        EqualsIgnoringCase(line.substr(0, colon), "Content-Type"))
      return std::string(Trimmed(line.substr(colon + 1)));
  }
  return "";
}

// The body being read: in memory, or in its file, read a stretch at a time.
class RelatedSource {
 public:
  explicit RelatedSource(std::string_view memoryBody) : memory(memoryBody) {}
  explicit RelatedSource(std::shared_ptr<const BodyFile> fileBody) : file(std::move(fileBody)) {}

  // Up to length bytes at offset: a view into a body in memory, into scratch for a file.
  std::string_view Bytes(uint64_t offset, uint64_t length, std::string& scratch) const {
    if (file) {
      file->ReadAt(offset, static_cast<size_t>(length), scratch);
      return scratch;
    }
    if (offset >= memory.size()) return {};
    return memory.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
  }

  bool HasAt(uint64_t offset, std::string_view text) const {
    std::string scratch;
    return Bytes(offset, text.size(), scratch) == text;
  }

  // Offset of needle's first occurrence at or after from and starting before limit; kNowhere
  // when there is none.
  uint64_t Find(std::string_view needle, uint64_t from, uint64_t limit = kNowhere) const {
    uint64_t found = kNowhere;
    if (file) {
      found = file->Find(needle, from, limit);
    } else if (from <= memory.size()) {
      const size_t at = memory.find(needle, static_cast<size_t>(from));
      if (at != std::string_view::npos) found = at;
    }
    return found < limit ? found : kNowhere;
  }

  // The part's content: a view into a body in memory; from a file, a copy the result holds, or
  // left in the file when it is too long for memory.
  void SetContent(uint64_t offset, uint64_t length, MultipartPart& part,
                  RelatedBody& result) const {
    std::string scratch;
    if (!file) {
      part.content = Bytes(offset, length, scratch);
    } else if (length <= kMultipartMemoryPartLimit) {
      auto copy = std::make_shared<std::string>();
      file->ReadAt(offset, static_cast<size_t>(length), *copy);
      result.held.push_back(copy);
      part.content = *copy;
    } else {
      part.file = file;
      part.fileOffset = offset;
      part.fileLength = length;
    }
  }

 private:
  std::string_view memory;
  std::shared_ptr<const BodyFile> file;
};

RelatedBody ParseSource(std::string_view contentType, const RelatedSource& body) {
  RelatedBody result;
  const std::string type =
      ToLowerAscii(std::string(Trimmed(contentType.substr(0, contentType.find(';')))));
  const std::string boundary = BoundaryOf(contentType);
  if (type != "multipart/related" || boundary.empty()) {
    result.error = "Content-Type is not multipart/related with a boundary";
    return result;
  }
  const std::string delimiter = "--" + boundary;
  if (!body.HasAt(0, delimiter + "\r\n")) {
    result.error = "the body does not begin with the boundary";
    return result;
  }
  const std::string separator = "\r\n" + delimiter;
  uint64_t at = delimiter.size() + 2;
  for (;;) {
    // The headers end at the first blank line, which comes before the next delimiter.
    std::string headers;
    uint64_t contentStart = at + 2;
    if (!body.HasAt(at, kCrlf)) {
      const uint64_t blank = body.Find("\r\n\r\n", at, at + kRelatedMaxPartHeadBytes + 1);
      if (blank == kNowhere || body.Find(separator, at, blank) != kNowhere) {
        result.error = "a part without headers and content, or no close delimiter";
        return result;
      }
      std::string scratch;
      headers = std::string(body.Bytes(at, blank - at, scratch));
      contentStart = blank + 4;
    }
    const uint64_t end = body.Find(separator, contentStart - 2);
    if (end == kNowhere || end < contentStart) {
      result.error = "a part without headers and content, or no close delimiter";
      return result;
    }
    MultipartPart part;
    part.contentType = ContentTypeOf(headers);
    body.SetContent(contentStart, end - contentStart, part, result);
    result.parts.push_back(std::move(part));
    at = end + separator.size();
    if (body.HasAt(at, "--")) break;
    if (!body.HasAt(at, kCrlf)) {
      result.error = "malformed delimiter";
      return result;
    }
    at += 2;
  }
  return result;
}

}  // namespace

RelatedBody ParseRelatedBody(std::string_view contentType, std::string_view body) {
  return ParseSource(contentType, RelatedSource(body));
}

RelatedBody ParseRelatedBody(const Request& request) {
  const std::string* type = request.Find("Content-Type");
  const std::string_view contentType = type != nullptr ? std::string_view(*type) : "";
  return request.bodyFile ? ParseSource(contentType, RelatedSource(request.bodyFile))
                          : ParseSource(contentType, RelatedSource(request.body));
}

}  // namespace onlineupload::sandbox::youtube
