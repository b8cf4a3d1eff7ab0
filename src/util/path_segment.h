// path_segment.h - percent-encoding of a value that stands as one segment of a request path.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload {

// The UTF-8 bytes of text with everything but A-Z a-z 0-9 - . _ ~ written as '%' and two
// upper-case hexadecimal digits, so the value can neither end its segment nor start a query; a
// segment of only "." or ".." has its dots encoded too, so no client removes it as a dot segment.
std::string EncodePathSegment(std::u16string_view text);

// The same over narrow bytes as they stand (an identifier a service gave).
std::string EncodePathSegmentBytes(std::string_view bytes);

}  // namespace onlineupload
