// environment.cpp - environment variables from the process's wide environment block.
#include "platform/environment.h"

#include <windows.h>

#include <string>

namespace onlineupload::platform {
namespace {

std::wstring Wide(const char* text) {
  std::wstring wide;
  for (; *text != 0; ++text)
    wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
  return wide;  // variable names are ASCII
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                          length, nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wideName = Wide(name);
  ::SetLastError(ERROR_SUCCESS);
  DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::wstring value(needed, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  value.resize(length < needed ? length : 0);
  return Utf8(value);
}

}  // namespace onlineupload::platform
