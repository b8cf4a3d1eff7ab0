// escaped_address.h - an address with some parameter values percent-encoded byte by byte, as a
// browser may hand over a redirect whose values the service encoded.
#pragma once

#include <string>
#include <vector>

namespace onlineupload::testing {

// Each value behind "NAME=" (up to the next "&" or the end) written as "%XX" for every byte.
std::string WithEscapedValues(std::string address, const std::vector<std::string>& names);

}  // namespace onlineupload::testing
