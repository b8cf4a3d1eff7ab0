// scoped_variable.h - sets or removes an environment variable for one scope, on POSIX and Windows.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace onlineupload::testing {

class ScopedVariable {
 public:
  // value nothing: the variable is removed for the scope.
  ScopedVariable(std::string name, std::optional<std::string> value) : name(std::move(name)) {
    old = Read();
    Write(value);
  }
  ~ScopedVariable() { Write(old); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
#if defined(_WIN32)
  // The library reads the wide environment block; ASCII names and values are enough here.
  static std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
  }
  std::optional<std::string> Read() const {
    wchar_t buffer[4096];
    const DWORD length = ::GetEnvironmentVariableW(Wide(name).c_str(), buffer, 4096);
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string(buffer, buffer + (length < 4096 ? length : 0));
  }
  void Write(const std::optional<std::string>& value) const {
    ::SetEnvironmentVariableW(Wide(name).c_str(), value ? Wide(*value).c_str() : nullptr);
  }
#else
  std::optional<std::string> Read() const {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  void Write(const std::optional<std::string>& value) const {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
#endif

  std::string name;
  std::optional<std::string> old;
};

}  // namespace onlineupload::testing
