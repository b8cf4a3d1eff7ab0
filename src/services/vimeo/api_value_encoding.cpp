// api_value_encoding.cpp - how Vimeo API values and OAuth header values are percent-encoded.
#include "services/vimeo/api_value_encoding.h"

#include "util/unreserved_encoding.h"

namespace onlineupload::vimeo {

std::string EncodeApiBytes(std::string_view bytes) { return EncodeUnreservedBytes(bytes); }

std::string EncodeApiValue(std::u16string_view text) { return EncodeUnreservedUtf8(text); }

}  // namespace onlineupload::vimeo
