// request_target.h - the path and query of a request as they go on the request line.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload {

// target with every byte that may not stand in a path or query percent-encoded: space, '"',
// '<', '>', '\', '^', '`', '{', '|', '}' and bytes from 0x80 on, as %XX with uppercase digits.
// An existing %XX escape stays; a '%' without two hexadecimal digits behind it becomes %25.
// Everything else, control characters included, is left for the transport to judge, so a
// value that could split the request line is still refused there. A well-formed target comes
// back unchanged.
std::string EncodeRequestTarget(std::string_view target);

}  // namespace onlineupload
