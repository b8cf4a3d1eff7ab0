// multipart.h - a strict multipart/form-data reader: the oracle for what an uploader sends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::sandbox {

struct MultipartPart {
  std::vector<HeaderField> headers;
  std::string name;                     // from Content-Disposition
  std::optional<std::string> filename;  // from Content-Disposition, exactly as between the quotes
  std::string contentType;              // empty when the part has no Content-Type
  std::string_view content;             // into the body that was parsed
};

struct MultipartForm {
  std::string error;  // empty: the body is well-formed
  std::string boundary;
  std::vector<MultipartPart> parts;

  bool Ok() const { return error.empty(); }
  const MultipartPart* Find(std::string_view name) const;  // first part of that name
  size_t Count(std::string_view name) const;
};

// The boundary parameter of a multipart/form-data Content-Type; nullopt (with *error) when the
// type is another, the parameter is missing, or the boundary is not 1 to 70 allowed characters.
std::optional<std::string> MultipartBoundary(std::string_view contentType, std::string* error);

// Parses body as multipart/form-data with the boundary of contentType. Refused: a preamble, a
// missing or misspelt delimiter, padding other than spaces and tabs after a delimiter, a part
// without a form-data Content-Disposition with a name, malformed part headers, a missing close
// delimiter, no parts at all, and anything but one CRLF after the close delimiter. The parts'
// contents point into body, which must outlive the result.
MultipartForm ParseMultipart(std::string_view contentType, std::string_view body);

}  // namespace onlineupload::sandbox
