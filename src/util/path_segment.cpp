// path_segment.cpp - percent-encoding of a value that stands as one segment of a request path.
#include "util/path_segment.h"

#include "util/unreserved_encoding.h"

namespace onlineupload {

std::string EncodePathSegment(std::u16string_view text) {
  // "." and ".." would be removed with the segment before them, as dot segments are.
  if (text == u"." || text == u"..") return EncodeEveryByte(text == u"." ? "." : "..");
  return EncodeUnreservedUtf8(text);
}

std::string EncodePathSegmentBytes(std::string_view bytes) {
  if (bytes == "." || bytes == "..") return EncodeEveryByte(bytes);
  return EncodeUnreservedBytes(bytes);
}

}  // namespace onlineupload
