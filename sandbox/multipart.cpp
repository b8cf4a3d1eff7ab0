// multipart.cpp - a strict multipart/form-data reader: the oracle for what an uploader sends.
#include "sandbox/multipart.h"

#include "sandbox/server/text_case.h"

namespace onlineupload::sandbox {
namespace {

constexpr std::string_view kCrlf = "\r\n";

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsBoundaryChar(char c) {
  static constexpr std::string_view kOthers = "'()+_,-./:=? ";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kOthers.find(c) != std::string_view::npos;
}

// Splits "a; b=\"x;y\"; c" at semicolons outside double quotes.
std::vector<std::string_view> SplitParameters(std::string_view text) {
  std::vector<std::string_view> items;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ';' && !quoted) {
      items.push_back(TrimSpaces(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  items.push_back(TrimSpaces(text.substr(start)));
  return items;
}

// name=value or name="value" (the quoted text taken as is, without backslash escapes, as form
// encoders write file names); false when malformed.
bool SplitParameter(std::string_view item, std::string& name, std::string& value) {
  const size_t equals = item.find('=');
  if (equals == std::string_view::npos) return false;
  name = ToLowerAscii(TrimSpaces(item.substr(0, equals)));
  std::string_view raw = TrimSpaces(item.substr(equals + 1));
  if (name.empty()) return false;
  if (raw.starts_with('"')) {
    if (raw.size() < 2 || !raw.ends_with('"') ||
        raw.substr(1, raw.size() - 2).find('"') != std::string_view::npos) {
      return false;
    }
    raw = raw.substr(1, raw.size() - 2);
  } else if (raw.empty() || raw.find_first_of(" \t\"") != std::string_view::npos) {
    return false;
  }
  value = std::string(raw);
  return true;
}

std::string ParseDisposition(std::string_view value, MultipartPart& part) {
  const auto items = SplitParameters(value);
  if (!EqualsIgnoringCase(items.front(), "form-data")) return "part disposition is not form-data";
  bool haveName = false;
  for (size_t i = 1; i < items.size(); ++i) {
    std::string name, text;
    if (!SplitParameter(items[i], name, text)) return "malformed Content-Disposition parameter";
    if (name == "name") {
      if (haveName) return "repeated name parameter";
      part.name = text;
      haveName = true;
    } else if (name == "filename") {
      if (part.filename) return "repeated filename parameter";
      part.filename = text;
    }
  }
  return haveName ? "" : "part without a name";
}

std::string ParsePartHeaders(std::string_view block, MultipartPart& part) {
  bool haveDisposition = false;
  while (!block.empty()) {
    const size_t end = block.find(kCrlf);
    const std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 2);
    const size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        line.find_first_of("\r\n") != std::string_view::npos || line.front() == ' ' ||
        line.front() == '\t' ||
        line.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
      return "malformed part header line";
    }
    const std::string name(line.substr(0, colon));
    const std::string value(TrimSpaces(line.substr(colon + 1)));
    part.headers.push_back({name, value});
    if (EqualsIgnoringCase(name, "Content-Disposition")) {
      if (haveDisposition) return "repeated Content-Disposition";
      haveDisposition = true;
      if (std::string error = ParseDisposition(value, part); !error.empty()) return error;
    } else if (EqualsIgnoringCase(name, "Content-Type")) {
      if (value.empty()) return "empty part Content-Type";
      part.contentType = value;
    }
  }
  return haveDisposition ? "" : "part without Content-Disposition";
}

// After "--boundary": "--" for the close, or padding and CRLF for another part.
enum class DelimiterEnd { kNextPart, kClose, kMalformed };

DelimiterEnd ReadDelimiterEnd(std::string_view& rest) {
  if (rest.starts_with("--")) {
    rest.remove_prefix(2);
    return DelimiterEnd::kClose;
  }
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (!rest.starts_with(kCrlf)) return DelimiterEnd::kMalformed;
  rest.remove_prefix(2);
  return DelimiterEnd::kNextPart;
}

}  // namespace

const MultipartPart* MultipartForm::Find(std::string_view name) const {
  for (const MultipartPart& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

size_t MultipartForm::Count(std::string_view name) const {
  size_t count = 0;
  for (const MultipartPart& part : parts) count += part.name == name ? 1 : 0;
  return count;
}

std::optional<std::string> MultipartBoundary(std::string_view contentType, std::string* error) {
  const auto items = SplitParameters(contentType);
  if (!EqualsIgnoringCase(items.front(), "multipart/form-data")) {
    *error = "Content-Type is not multipart/form-data";
    return std::nullopt;
  }
  std::optional<std::string> boundary;
  for (size_t i = 1; i < items.size(); ++i) {
    std::string name, value;
    if (!SplitParameter(items[i], name, value)) {
      *error = "malformed Content-Type parameter";
      return std::nullopt;
    }
    if (name == "boundary") {
      if (boundary) {
        *error = "repeated boundary parameter";
        return std::nullopt;
      }
      boundary = value;
    }
  }
  if (!boundary) {
    *error = "no boundary parameter";
    return std::nullopt;
  }
  bool allowed = !boundary->empty() && boundary->size() <= 70 && boundary->back() != ' ';
  for (char c : *boundary) allowed = allowed && IsBoundaryChar(c);
  if (!allowed) {
    *error = "boundary is not 1 to 70 allowed characters";
    return std::nullopt;
  }
  return boundary;
}

MultipartForm ParseMultipart(std::string_view contentType, std::string_view body) {
  MultipartForm form;
  const auto boundary = MultipartBoundary(contentType, &form.error);
  if (!boundary) return form;
  form.boundary = *boundary;
  const std::string dashBoundary = "--" + *boundary;
  const std::string delimiter = "\r\n" + dashBoundary;

  if (!body.starts_with(dashBoundary)) {
    form.error = "body does not start with the boundary";
    return form;
  }
  std::string_view rest = body.substr(dashBoundary.size());
  for (;;) {
    const DelimiterEnd end = ReadDelimiterEnd(rest);
    if (end == DelimiterEnd::kMalformed) {
      form.error = "malformed text after a boundary delimiter";
      return form;
    }
    if (end == DelimiterEnd::kClose) break;
    const size_t headersEnd = rest.find("\r\n\r\n");
    const bool noHeaders = rest.starts_with(kCrlf);
    if (headersEnd == std::string_view::npos && !noHeaders) {
      form.error = "part headers do not end";
      return form;
    }
    MultipartPart part;
    const std::string_view headerBlock =
        noHeaders ? std::string_view() : rest.substr(0, headersEnd);
    rest.remove_prefix(noHeaders ? 2 : headersEnd + 4);
    if (std::string error = ParsePartHeaders(headerBlock, part); !error.empty()) {
      form.error = error;
      return form;
    }
    const size_t contentEnd = rest.find(delimiter);
    if (contentEnd == std::string_view::npos) {
      form.error = "no closing boundary delimiter";
      return form;
    }
    part.content = rest.substr(0, contentEnd);
    rest.remove_prefix(contentEnd + delimiter.size());
    form.parts.push_back(std::move(part));
  }
  if (form.parts.empty()) {
    form.error = "no parts";
  } else if (!rest.empty() && rest != kCrlf) {
    form.error = "bytes after the close delimiter";
  }
  return form;
}

}  // namespace onlineupload::sandbox
