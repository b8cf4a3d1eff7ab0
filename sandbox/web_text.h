// web_text.h - the text forms the emulated services read and write: percent-encoding, form and
// query fields, URLs, HTML and JSON escaping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace onlineupload::sandbox {

// Decodes %XX (either case) and, when plusIsSpace, "+" as a space; nullopt on a "%" without two
// hexadecimal digits behind it.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);
// Percent-encodes everything but A-Z a-z 0-9 - . _ ~ (uppercase hexadecimal digits).
std::string PercentEncode(std::string_view text);

// Fields of an application/x-www-form-urlencoded text or a query, in order, decoded.
class FormFields {
 public:
  // nullopt when a field is not name=value or does not decode.
  static std::optional<FormFields> Parse(std::string_view text);
  const std::string* Find(std::string_view name) const;  // first field of that name
  size_t Count(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& All() const { return fields; }

 private:
  std::vector<std::pair<std::string, std::string>> fields;
};

struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // lower case
  uint16_t port = 0;   // the scheme's default when absent
  std::string target;  // path and query, "/" when absent
};
// Splits an absolute http or https address; nullopt for anything else.
std::optional<UrlParts> SplitUrl(std::string_view url);

// Well-formed UTF-8: no stray continuation byte, overlong form, surrogate or code point past
// U+10FFFF.
bool IsValidUtf8(std::string_view text);

std::string EscapeHtml(std::string_view text);
// A JSON string literal with its quotes; non-ASCII UTF-8 passes through as is.
std::string JsonString(std::string_view text);

}  // namespace onlineupload::sandbox
