// status_text.h - a result code as a person reads it: what it means, its name and its number.
#pragma once

#include <onlineupload/onlineupload.h>

#include <string>

namespace cli {

// "cannot connect to the server (ERROR_INTERNET_CANNOT_CONNECT, 0x80072EFD)".
std::string DescribeStatus(OU_STATUS status);
std::string HexStatus(OU_STATUS status);  // "0x80072EFD"

}  // namespace cli
