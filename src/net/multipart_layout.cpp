// multipart_layout.cpp - the narrow texts of a multipart/form-data body: part headers and delimiters.
#include "net/multipart_layout.h"

namespace onlineupload {

std::string QuotePartHeaderValue(std::string_view value) {
  std::string quoted;
  quoted.reserve(value.size());
  for (char c : value) {
    if (c == '"') {
      quoted += "%22";
    } else if (c == '\r') {
      quoted += "%0D";
    } else if (c == '\n') {
      quoted += "%0A";
    } else {
      quoted += c;
    }
  }
  return quoted;
}

std::string FormFieldHeader(std::string_view boundary, std::string_view name) {
  std::string header = "--";
  header.append(boundary).append(kCrlf);
  header.append("Content-Disposition: form-data; name=\"")
      .append(QuotePartHeaderValue(name))
      .append("\"")
      .append(kCrlf);
  header.append(kCrlf);
  return header;
}

std::string FilePartHeader(std::string_view boundary, std::string_view fieldName,
                           std::string_view fileName, std::string_view contentType) {
  std::string header = "--";
  header.append(boundary).append(kCrlf);
  header.append("Content-Disposition: form-data; name=\"")
      .append(QuotePartHeaderValue(fieldName))
      .append("\"; filename=\"")
      .append(QuotePartHeaderValue(fileName))
      .append("\"")
      .append(kCrlf);
  header.append("Content-Type: ").append(contentType).append(kCrlf);
  header.append(kCrlf);
  return header;
}

std::string ClosingDelimiter(std::string_view boundary) {
  std::string line = "--";
  line.append(boundary).append("--").append(kCrlf);
  return line;
}

}  // namespace onlineupload
