// codepage.h - conversions between wide (UTF-16) text, UTF-8 and the narrow code pages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace onlineupload::platform {

// The calling thread's narrow code page is the codeset of its current locale. Characters it
// cannot represent become '?'.
std::string ConvertWideToNarrow(std::u16string_view wide);
std::u16string ConvertNarrowToWide(std::string_view narrow);

// The same with the system's narrow code page, which no thread's locale changes: on POSIX the
// codeset of the locale the process environment names at start (LC_ALL, else LC_CTYPE, else
// LANG; "C" when none is set or the named locale does not exist), read once.
std::string ConvertWideToSystemNarrow(std::u16string_view wide);
std::u16string ConvertSystemNarrowToWide(std::string_view narrow);

// UTF-8 conversions; ill-formed input (a lone surrogate, a bad byte sequence) becomes U+FFFD.
std::string ConvertWideToUtf8(std::u16string_view wide);
std::u16string ConvertUtf8ToWide(std::string_view utf8);

// Length in bytes (at least 1) of the narrow character that starts at pos in the thread's code
// page, so a search can advance by whole characters. pos must lie inside text.
size_t NarrowCharLength(std::string_view text, size_t pos);

}  // namespace onlineupload::platform
