// header_value.h - whether a value from a service may stand in a request header line.
#pragma once

#include <string_view>

namespace onlineupload {

// False for a value with a CR, LF or zero byte: in a header line it would end the line, add a
// line of its own or cut the header, so a request that carries it is not sent.
bool CanStandInHeaderLine(std::string_view value);

}  // namespace onlineupload
