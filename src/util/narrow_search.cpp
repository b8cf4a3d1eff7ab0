// narrow_search.cpp - multibyte-aware substring search in narrow text.
#include "util/narrow_search.h"

#include "platform/codepage.h"

namespace onlineupload {

size_t FindNarrow(std::string_view text, std::string_view pattern, size_t from) {
  size_t pos = from;
  while (pos <= text.size() && text.size() - pos >= pattern.size()) {
    if (text.compare(pos, pattern.size(), pattern) == 0) return pos;
    if (pos == text.size()) break;
    // Bytes below 0x80 are single characters in every code page the library meets, which
    // saves asking the locale for most of the text.
    unsigned char byte = static_cast<unsigned char>(text[pos]);
    pos += byte < 0x80 ? 1 : platform::NarrowCharLength(text, pos);
  }
  return std::string_view::npos;
}

}  // namespace onlineupload
