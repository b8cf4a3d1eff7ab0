// wide_text_internal.h - the layer's UTF-16 text as the system's wchar_t text and back.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

inline std::wstring ToSystemWide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string FromSystemWide(const wchar_t* text, size_t length) {
  return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

inline std::u16string FromSystemWide(std::wstring_view text) {
  return FromSystemWide(text.data(), text.size());
}

}  // namespace onlineupload::platform
