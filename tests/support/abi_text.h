// abi_text.h - texts between the tests' UTF-8 and the interface's wide characters.
#pragma once

#include <string>

#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"

namespace onlineupload::testing {

inline std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }

inline const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

inline std::string Utf8(const OU_WCHAR* text) {
  return platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(text));
}

}  // namespace onlineupload::testing
