// locale_guard.h - switches the calling thread to a named locale for the life of a scope.
#pragma once

#include <locale.h>

namespace onlineupload::testing {

// Sets the thread's locale with newlocale/uselocale; the previous one comes back on scope exit.
// Active() is false when the locale does not exist on this machine (the thread is unchanged).
class LocaleGuard {
 public:
  explicit LocaleGuard(const char* name);
  ~LocaleGuard();
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  bool Active() const { return created != static_cast<locale_t>(0); }

 private:
  locale_t created;
  locale_t previous;
};

}  // namespace onlineupload::testing
