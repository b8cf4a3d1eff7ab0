// multipart_layout.h - the narrow texts of a multipart/form-data body: part headers and delimiters.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload {

inline constexpr std::string_view kCrlf = "\r\n";

// A name or filename for a part header: '"', CR and LF are written as %22, %0D and %0A, as
// browsers do, so no value can end the quoted text or start a header line of its own.
std::string QuotePartHeaderValue(std::string_view value);
// The same on wide text, for a header line that must carry a part's name as the part header does:
// narrowed, it gives the narrow form of the narrowed value.
std::u16string QuotePartHeaderValue(std::u16string_view value);

// "--B", CRLF, the Content-Disposition line, CRLF (the blank line).
std::string FormFieldHeader(std::string_view boundary, std::string_view name);

// "--B", CRLF, Content-Disposition with name and filename, Content-Type, blank line.
std::string FilePartHeader(std::string_view boundary, std::string_view fieldName,
                           std::string_view fileName, std::string_view contentType);

// "--B--", CRLF.
std::string ClosingDelimiter(std::string_view boundary);

}  // namespace onlineupload
