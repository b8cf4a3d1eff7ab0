// multipart.h - a strict multipart/form-data reader: the oracle for what an uploader sends.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/server/body_file.h"
#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct MultipartPart {
  std::vector<HeaderField> headers;
  std::string name;                     // from Content-Disposition
  std::optional<std::string> filename;  // from Content-Disposition, exactly as between the quotes
  std::string contentType;              // empty when the part has no Content-Type
  // Into the body that was parsed or, for a body in a file, into the form's copy; empty when
  // the content is too long for memory and stayed in the file (see file).
  std::string_view content;
  // The body file and the place in it of a content that stayed there; null otherwise.
  std::shared_ptr<const BodyFile> file;
  uint64_t fileOffset = 0;
  uint64_t fileLength = 0;

  uint64_t Size() const { return file ? fileLength : content.size(); }
  // Writes the content, wherever it is, into the file at path (replacing it).
  bool CopyContentTo(const std::string& path) const;
};

struct MultipartForm {
  std::string error;  // empty: the body is well-formed
  std::string boundary;
  std::vector<MultipartPart> parts;
  // Contents read from a body file; the parts' views point into them (shared by copies).
  std::vector<std::shared_ptr<const std::string>> held;

  bool Ok() const { return error.empty(); }
  const MultipartPart* Find(std::string_view name) const;  // first part of that name
  size_t Count(std::string_view name) const;
};

// Contents up to this long are read into memory when the body is in a file.
constexpr uint64_t kMultipartMemoryPartLimit = 1u << 20;
// Longest header block of one part.
constexpr size_t kMultipartMaxPartHeadBytes = 64 * 1024;

// The boundary parameter of a multipart/form-data Content-Type; nullopt (with *error) when the
// type is another, the parameter is missing, or the boundary is not 1 to 70 allowed characters.
std::optional<std::string> MultipartBoundary(std::string_view contentType, std::string* error);

// Parses body as multipart/form-data with the boundary of contentType. Refused: a preamble, a
// missing or misspelt delimiter, padding other than spaces and tabs after a delimiter, a part
// without a form-data Content-Disposition with a name, malformed part headers or a header block
// longer than kMultipartMaxPartHeadBytes, a missing close delimiter, no parts at all, and
// anything but one CRLF after the close delimiter. The parts' contents point into body, which
// must outlive the result.
MultipartForm ParseMultipart(std::string_view contentType, std::string_view body);

// The same for a body in a file: contents longer than kMultipartMemoryPartLimit stay there.
MultipartForm ParseMultipart(std::string_view contentType,
                             const std::shared_ptr<const BodyFile>& body);

// The request's body with its Content-Type, wherever the body is (in memory, or in its file when
// it was too long for memory). What services use.
MultipartForm ParseMultipart(const Request& request);

}  // namespace onlineupload::sandbox
