// json_line.cpp - a --json result as one line of text: every control character escaped, DEL and
// the C1 ones (U+0080 to U+009F) too, and bytes that are not UTF-8 replaced rather than failing the
// command.
#include "json_line.h"

#include <cstdio>

namespace cli {

std::string JsonLine(const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The dump escapes C0 but writes C1 as UTF-8, where each is 0xC2 and 0x80 to 0x9F (0xC2 is
  // never a continuation byte, so the pair cannot be part of another character).
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (text[i] == 0x7F) {
      line += "\\u007f";
    } else if (static_cast<unsigned char>(text[i]) == 0xC2 && next >= 0x80 && next <= 0x9F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", next);
      line += escape;
      ++i;
    } else {
      line += text[i];
    }
  }
  return line;
}

}  // namespace cli
