// api_value_encoding.h - how Vimeo API values and OAuth header values are percent-encoded.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// The UTF-8 bytes of text with every byte but A-Z a-z 0-9 - . _ ~ written as "%" and two
// upper-case hexadecimal digits, whatever the length; letters keep their case.
std::string EncodeApiValue(std::u16string_view text);

// The same for bytes that are already narrow text.
std::string EncodeApiBytes(std::string_view bytes);

}  // namespace onlineupload::vimeo
