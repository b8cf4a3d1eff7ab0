// related_body.h - a multipart/related body (RFC 2387), the form the data API's documentation
// gives for a direct upload: the Atom entry part, then the video part.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/multipart.h"

namespace onlineupload::sandbox::youtube {

struct RelatedBody {
  std::string error;  // empty: well-formed
  // Each with its contentType (empty when the part has none) and its content, wherever that is
  // (as the form reader keeps it); they have no name or filename.
  std::vector<MultipartPart> parts;
  // Contents read from a body file; the parts' views point into them (shared by copies).
  std::vector<std::shared_ptr<const std::string>> held;
};

// Longest header block of one part.
constexpr size_t kRelatedMaxPartHeadBytes = kMultipartMaxPartHeadBytes;

// Parses body with the boundary of contentType (multipart/related). Refused: another type, no or
// a malformed boundary, a preamble, a part without the blank line after its headers or with a
// header block longer than kRelatedMaxPartHeadBytes, a missing close delimiter, no parts. The
// parts' contents point into body, which must outlive the result.
RelatedBody ParseRelatedBody(std::string_view contentType, std::string_view body);

// The same for the request's body with its Content-Type, wherever the body is: in memory, or in
// its file when it was too long for memory (then contents longer than kMultipartMemoryPartLimit
// stay in the file).
RelatedBody ParseRelatedBody(const Request& request);

}  // namespace onlineupload::sandbox::youtube
