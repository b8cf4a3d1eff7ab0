// locale_guard.h - switches the calling thread to another locale for the life of a scope (Windows).
#pragma once

#include <windows.h>

namespace onlineupload::testing {

// A Windows thread's narrow code page follows its locale (SetThreadLocale). The names the shared
// tests use stand for two locales with different ANSI code pages: "C" for English (1252) and
// "C.UTF-8" for Russian (1251). Active() is false for any other name (the thread is unchanged).
class LocaleGuard {
 public:
  explicit LocaleGuard(const char* name);
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  bool Active() const { return active; }

 private:
  bool active = false;
  LCID previous = 0;
};

}  // namespace onlineupload::testing
