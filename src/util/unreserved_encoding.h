// unreserved_encoding.h - percent-encoding that keeps only the unreserved characters of URIs.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload {

// bytes with every byte but A-Z a-z 0-9 - . _ ~ written as '%' and two upper-case hexadecimal
// digits, whatever the length; letters keep their case.
std::string EncodeUnreservedBytes(std::string_view bytes);

// The same over the UTF-8 bytes of text.
std::string EncodeUnreservedUtf8(std::u16string_view text);

// Every byte written as '%' and two upper-case hexadecimal digits.
std::string EncodeEveryByte(std::string_view bytes);

}  // namespace onlineupload
