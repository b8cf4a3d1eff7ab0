// header_value.cpp - whether a value from a service may stand in a request header line.
#include "net/header_value.h"

namespace onlineupload {

bool CanStandInHeaderLine(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

}  // namespace onlineupload
