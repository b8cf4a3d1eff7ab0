// multipart_layout.cpp - the narrow texts of a multipart/form-data body: part headers and delimiters.
#include "net/multipart_layout.h"

namespace onlineupload {

namespace {

template <typename Char>
std::basic_string<Char> Quoted(std::basic_string_view<Char> value) {
  std::basic_string<Char> quoted;
  quoted.reserve(value.size());
  for (Char c : value) {
    const std::string_view escape = c == '"' ? "%22" : c == '\r' ? "%0D" : c == '\n' ? "%0A" : "";
    if (escape.empty()) {
      quoted += c;
    } else {
      quoted.append(escape.begin(), escape.end());
    }
  }
  return quoted;
}

}  // namespace

std::string QuotePartHeaderValue(std::string_view value) { return Quoted(value); }
std::u16string QuotePartHeaderValue(std::u16string_view value) { return Quoted(value); }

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
