// multipart.cpp - a strict multipart/form-data reader: the oracle for what an uploader sends.
#include "sandbox/multipart.h"

#include <algorithm>
#include <fstream>

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

// Splits a multipart/form-data body into named parts and stops at the first departure from the
// strict form, with the reason in the form's error. The ParseMultipart overloads wrap the body in
// a BodySource, so ParseBody takes the same steps over memory or a file: delimiter end, part
// headers, search for the next delimiter, content. The offset "at" only moves forward, and each
// step relies on the one before having left it just behind what it consumed. Parts read before an
// error stay in the form, so callers check Ok() first.
constexpr std::string_view kCrlf = "\r\n";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsBoundaryChar(char c) {
  // A blank is allowed inside a boundary; MultipartBoundary refuses it as the last character.
  static constexpr std::string_view kOthers = "'()+_,-./:=? ";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kOthers.find(c) != std::string_view::npos;
}

// Splits "a; b=\"x;y\"; c" at semicolons outside double quotes.
std::vector<std::string_view> SplitParameters(std::string_view text) {
  std::vector<std::string_view> items;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Backslashes do not escape a quote here, which matches SplitParameter. After an unclosed
    // quote the rest of the text is one item.
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ';' && !quoted) {
      items.push_back(TrimSpaces(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  // Added even when empty, so callers can use items.front() unchecked. "form-data;" gives
  // "form-data" and an empty item, which SplitParameter then refuses for want of "=".
  items.push_back(TrimSpaces(text.substr(start)));
  return items;
}

// name=value or name="value" (the quoted text taken as is, without backslash escapes, as form
// encoders write file names); false when malformed.
bool SplitParameter(std::string_view item, std::string& name, std::string& value) {
  const size_t equals = item.find('=');
  if (equals == std::string_view::npos) return false;
  // Lowered here so that callers can compare with lowercase literals; the value keeps its case.
  name = ToLowerAscii(TrimSpaces(item.substr(0, equals)));
  std::string_view raw = TrimSpaces(item.substr(equals + 1));
  if (name.empty()) return false;
  if (raw.starts_with('"')) {
    // A lone quote both starts and ends the text, so the size test is what refuses it. A quoted
    // value may be empty, an unquoted one may not.
    if (raw.size() < 2 || !raw.ends_with('"') ||
        raw.substr(1, raw.size() - 2).find('"') != std::string_view::npos) {
      return false;
    }
    raw = raw.substr(1, raw.size() - 2);
  } else if (raw.empty() || raw.find_first_of(" \t\"") != std::string_view::npos) {
    return false;
  }
  value = std::string(raw);
  return true;
}

// Returns the error text, empty on success. Parameters other than name and filename must be
// well-formed but are otherwise ignored.
std::string ParseDisposition(std::string_view value, MultipartPart& part) {
  const auto items = SplitParameters(value);
  if (!EqualsIgnoringCase(items.front(), "form-data")) return "part disposition is not form-data";
  bool haveName = false;
  for (size_t i = 1; i < items.size(); ++i) {
    std::string name, text;
    if (!SplitParameter(items[i], name, text)) return "malformed Content-Disposition parameter";
    if (name == "name") {
      if (haveName) return "repeated name parameter";
      part.name = text;
      // A flag rather than a test of part.name, since name="" counts as a name and its repetition
      // must still be noticed.
      haveName = true;
    } else if (name == "filename") {
      if (part.filename) return "repeated filename parameter";
      part.filename = text;
    }
  }
  return haveName ? "" : "part without a name";
}

std::string ParsePartHeaders(std::string_view block, MultipartPart& part) {
  bool haveDisposition = false;
  while (!block.empty()) {
    const size_t end = block.find(kCrlf);
    // The block comes without its closing blank line, so the last line has no CRLF: end is then
    // npos, and substr takes all that is left.
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    const size_t colon = line.find(':');
    // The order matters: an empty line has no colon, which settles the condition before
    // line.front() would read from an empty view. The tests for a leading blank or tab refuse
    // folded header lines.
    if (colon == 0 || colon == std::string_view::npos ||
        line.find_first_of("\r\n") != std::string_view::npos || line.front() == ' ' ||
        line.front() == '\t' ||
        line.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
      return "malformed part header line";
    }
    const std::string name(line.substr(0, colon));
    const std::string value(TrimSpaces(line.substr(colon + 1)));
    part.headers.push_back({name, value});
    if (EqualsIgnoringCase(name, "Content-Disposition")) {
      if (haveDisposition) return "repeated Content-Disposition";
      haveDisposition = true;
      if (std::string error = ParseDisposition(value, part); !error.empty()) return error;
    } else if (EqualsIgnoringCase(name, "Content-Type")) {
      if (value.empty()) return "empty part Content-Type";
      part.contentType = value;
    }
  }
  return haveDisposition ? "" : "part without Content-Disposition";
}

// What the reader reads: a body in memory, or one in a file, a window at a time.
class BodySource {
 public:
  // A null file marks a body in memory. The source holds only a view or a plain pointer, so the
  // body must outlive it.
  explicit BodySource(std::string_view memoryBody) : memory(memoryBody) {}
  explicit BodySource(const BodyFile& fileBody) : file(&fileBody) {}

  uint64_t Size() const { return file ? file->Size() : memory.size(); }
  bool InFile() const { return file != nullptr; }

  // Up to length bytes at offset: a view into a body in memory, into scratch for a file.
  std::string_view Bytes(uint64_t offset, uint64_t length, std::string& scratch) const {
    if (!file) {
      // substr throws for an offset behind the end, so that case gives an empty view here; a
      // length reaching past the end is simply cut.
      if (offset >= memory.size()) return {};
      return memory.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
    }
    file->ReadAt(offset, static_cast<size_t>(length), scratch);
    // This view points into scratch, so the next read with the same scratch invalidates it.
    return scratch;
  }

  bool HasAt(uint64_t offset, std::string_view text, std::string& scratch) const {
    // Near the end of the body fewer bytes come back and the comparison fails, so callers need no
    // length check of their own.
    return Bytes(offset, text.size(), scratch) == text;
  }

  // Offset of needle's first occurrence at or after from and starting before limit; UINT64_MAX
  // when there is none.
  uint64_t Find(std::string_view needle, uint64_t from, uint64_t limit = UINT64_MAX) const {
    uint64_t found = UINT64_MAX;
    if (file) {
      found = file->Find(needle, from, limit);
    } else if (from <= memory.size()) {
      const size_t at = memory.find(needle, static_cast<size_t>(from));
      if (at != std::string_view::npos) found = at;
    }
    // The search in memory knows no limit, so a match at or behind it is dropped here.
    return found < limit ? found : UINT64_MAX;
  }

 private:
  std::string_view memory;
  const BodyFile* file = nullptr;
};

// After "--boundary": "--" for the close, or padding and CRLF for another part.
enum class DelimiterEnd { kNextPart, kClose, kMalformed };

// Moves "at" behind what it recognised: two bytes for a close, the padding and CRLF for another
// part.
DelimiterEnd ReadDelimiterEnd(const BodySource& body, uint64_t& at) {
  std::string scratch;
  if (body.HasAt(at, "--", scratch)) {
    at += 2;
    return DelimiterEnd::kClose;
  }
  constexpr uint64_t kWindow = 4096;
  for (;;) {
    const std::string_view window = body.Bytes(at, kWindow, scratch);
    const size_t padding = window.find_first_not_of(" \t");
    at += padding == std::string_view::npos ? window.size() : padding;
    // Goes on only after a full window of nothing but padding. With 5000 blanks the first pass
    // moves 4096 bytes, the second 904, and then the CRLF is checked.
    if (padding != std::string_view::npos || window.size() < kWindow) break;
  }
  if (!body.HasAt(at, kCrlf, scratch)) return DelimiterEnd::kMalformed;
  at += 2;
  return DelimiterEnd::kNextPart;
}

// A content in memory is a view into the body; one in a file is read into the form unless it is
// too long, when it stays where it is.
void SetContent(const BodySource& body, const std::shared_ptr<const BodyFile>& file,
                uint64_t offset, uint64_t length, MultipartPart& part, MultipartForm& form) {
  std::string scratch;
  if (!body.InFile()) {
    part.content = body.Bytes(offset, length, scratch);
  } else if (length <= kMultipartMemoryPartLimit) {
    auto copy = std::make_shared<std::string>();
    body.Bytes(offset, length, *copy);
    // The string sits behind a shared pointer, so its characters keep their address when held
    // grows or the form is copied or moved, and part.content stays valid.
    form.held.push_back(copy);
    part.content = *copy;
  } else {
    // The part shares ownership of the file, so its content remains readable after the request is
    // gone.
    part.file = file;
    part.fileOffset = offset;
    part.fileLength = length;
  }
}

MultipartForm ParseBody(std::string_view contentType, const BodySource& body,
                        const std::shared_ptr<const BodyFile>& file) {
  MultipartForm form;
  const auto boundary = MultipartBoundary(contentType, &form.error);
  if (!boundary) return form;
  form.boundary = *boundary;
  const std::string dashBoundary = "--" + *boundary;
  // The CRLF before a boundary belongs to the delimiter, not to the content. The first boundary
  // has none before it, so it is checked separately at offset 0.
  const std::string delimiter = "\r\n" + dashBoundary;
  std::string scratch;

  if (!body.HasAt(0, dashBoundary, scratch)) {
    form.error = "body does not start with the boundary";
    return form;
  }
  uint64_t at = dashBoundary.size();
  for (;;) {
    const DelimiterEnd end = ReadDelimiterEnd(body, at);
    if (end == DelimiterEnd::kMalformed) {
      form.error = "malformed text after a boundary delimiter";
      return form;
    }
    if (end == DelimiterEnd::kClose) break;
    // A part without headers begins with the blank line itself. Without this test the search below
    // could run into its content and take a blank line there for the end of headers.
    const bool noHeaders = body.HasAt(at, kCrlf, scratch);
    // The limit is exclusive, hence the + 1: a block of exactly kMultipartMaxPartHeadBytes still
    // passes.
    const uint64_t headersEnd = body.Find("\r\n\r\n", at, at + kMultipartMaxPartHeadBytes + 1);
    if (headersEnd == UINT64_MAX && !noHeaders) {
      form.error = "part headers do not end";
      return form;
    }
    MultipartPart part;
    // Copied, because the bytes may lie in scratch, which later reads overwrite.
    const std::string headerBlock(noHeaders ? std::string_view()
                                            : body.Bytes(at, headersEnd - at, scratch));
    at = noHeaders ? at + 2 : headersEnd + 4;
    if (std::string error = ParsePartHeaders(headerBlock, part); !error.empty()) {
      form.error = error;
      return form;
    }
    // An empty content is found at "at" itself and gets length 0. A content line that starts with
    // the boundary and goes on, such as "--bX" for boundary "b", also matches and is then refused
    // as malformed.
    const uint64_t contentEnd = body.Find(delimiter, at);
    if (contentEnd == UINT64_MAX) {
      form.error = "no closing boundary delimiter";
      return form;
    }
    SetContent(body, file, at, contentEnd - at, part, form);
    at = contentEnd + delimiter.size();
    form.parts.push_back(std::move(part));
  }
  // The minimum keeps the unsigned subtraction from wrapping.
  const uint64_t left = body.Size() - std::min(at, body.Size());
  if (form.parts.empty()) {
    form.error = "no parts";
  } else if (left != 0 && !(left == 2 && body.HasAt(at, kCrlf, scratch))) {
    form.error = "bytes after the close delimiter";
  }
  return form;
}

}  // namespace

// The pointer leads into parts, so it holds only as long as that vector is unchanged. Names are
// compared with case.
const MultipartPart* MultipartForm::Find(std::string_view name) const {
  for (const MultipartPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

size_t MultipartForm::Count(std::string_view name) const {
  size_t count = 0;
  for (const MultipartPart& part : parts) count += part.name == name ? 1 : 0;
  return count;
}

// error must not be null; it is written only on failure.
std::optional<std::string> MultipartBoundary(std::string_view contentType, std::string* error) {
  const auto items = SplitParameters(contentType);
  if (!EqualsIgnoringCase(items.front(), "multipart/form-data")) {
    *error = "Content-Type is not multipart/form-data";
    return std::nullopt;
  }
  std::optional<std::string> boundary;
  for (size_t i = 1; i < items.size(); ++i) {
    std::string name, value;
    if (!SplitParameter(items[i], name, value)) {
      *error = "malformed Content-Type parameter";
      return std::nullopt;
    }
    if (name == "boundary") {
      if (boundary) {
        *error = "repeated boundary parameter";
        return std::nullopt;
      }
      boundary = value;
    }
  }
  if (!boundary) {
    *error = "no boundary parameter";
    return std::nullopt;
  }
  // The empty test comes first because back() needs a character. The quoted boundary "a b" passes,
  // "a " does not.
  bool allowed = !boundary->empty() && boundary->size() <= 70 && boundary->back() != ' ';
  for (char c : *boundary) allowed = allowed && IsBoundaryChar(c);
  if (!allowed) {
    *error = "boundary is not 1 to 70 allowed characters";
    return std::nullopt;
  }
  return boundary;
}

MultipartForm ParseMultipart(std::string_view contentType, std::string_view body) {
  return ParseBody(contentType, BodySource(body), nullptr);
}

MultipartForm ParseMultipart(std::string_view contentType,
                             const std::shared_ptr<const BodyFile>& body) {
  // A null file is parsed as an empty body, which ends in an error rather than a null access.
  if (!body) return ParseMultipart(contentType, std::string_view());
  return ParseBody(contentType, BodySource(*body), body);
}

MultipartForm ParseMultipart(const Request& request) {
  const std::string* type = request.Find("Content-Type");
  // Without the header the type is empty, which MultipartBoundary refuses.
  const std::string_view contentType = type != nullptr ? std::string_view(*type) : "";
  return request.bodyFile ? ParseMultipart(contentType, request.bodyFile)
                          : ParseMultipart(contentType, request.body);
}

bool MultipartPart::CopyContentTo(const std::string& path) const {
  if (file) return file->CopyRangeTo(fileOffset, fileLength, path);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A failed open or write leaves the stream in a failed state, so this one result covers them and
  // the flush.
  return static_cast<bool>(out.flush());
}

}  // namespace onlineupload::sandbox
