// abi_text.h - wide text at the public boundary: reading arguments and filling hosts' buffers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "onlineupload/onlineupload.h"

namespace onlineupload {

static_assert(sizeof(OU_WCHAR) == sizeof(char16_t), "wide text at the boundary is UTF-16");

// A host's zero-terminated argument as internal wide text; null gives empty text.
inline std::u16string FromAbi(const OU_WCHAR* text) {
  if (text == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

inline const OU_WCHAR* ToAbi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}

// Copies the whole text with its terminator; the host's buffer must hold it.
inline void CopyWhole(std::u16string_view text, OU_WCHAR* buffer) {
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = static_cast<OU_WCHAR>(text[i]);
  buffer[text.size()] = 0;
}

// The standard bounded copy: at most capacity characters, the rest of capacity zero-filled; a
// text of capacity characters or more is left without terminator.
inline void CopyBounded(std::u16string_view text, OU_WCHAR* buffer, size_t capacity) {
  size_t i = 0;
  for (; i < capacity && i < text.size(); ++i) buffer[i] = static_cast<OU_WCHAR>(text[i]);
  for (; i < capacity; ++i) buffer[i] = 0;
}

}  // namespace onlineupload
