// related_body.h - a multipart/related body (RFC 2387), the form the data API's documentation
// gives for a direct upload: the Atom entry part, then the video part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace onlineupload::sandbox::youtube {

struct RelatedPart {
  std::string contentType;   // empty when the part has none
  std::string_view content;  // into the parsed body
};

struct RelatedBody {
  std::string error;  // empty: well-formed
  std::vector<RelatedPart> parts;
};

// Parses body with the boundary of contentType (multipart/related). Refused: another type, no or
// a malformed boundary, a preamble, a part without the blank line after its headers, a missing
// close delimiter, no parts.
RelatedBody ParseRelatedBody(std::string_view contentType, std::string_view body);

}  // namespace onlineupload::sandbox::youtube
