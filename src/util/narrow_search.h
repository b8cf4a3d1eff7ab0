// narrow_search.h - multibyte-aware substring search in narrow text.
#pragma once

#include <cstddef>
#include <string_view>

namespace onlineupload {

// The first position at or after from (a character boundary) where pattern occurs, stepping by
// whole characters of the thread's code page; std::string_view::npos when there is none.
size_t FindNarrow(std::string_view text, std::string_view pattern, size_t from = 0);

}  // namespace onlineupload
