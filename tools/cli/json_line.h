// json_line.h - a --json result as one line of text: every control character escaped, DEL and
// the C1 ones (U+0080 to U+009F) too, and bytes that are not UTF-8 replaced rather than failing the
// command.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace cli {

std::string JsonLine(const nlohmann::json& value);  // without the line feed

}  // namespace cli
