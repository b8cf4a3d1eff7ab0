// rate_text.h - a transfer rate as written on the command line: "500k", "2M", "65536".
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Bytes per second; 0 for empty text. Throws Failure (usage) for anything else.
uint64_t ParseRate(const std::string& text);

}  // namespace cli
