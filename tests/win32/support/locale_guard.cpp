// locale_guard.cpp - switches the calling thread to another locale for the life of a scope
// (Windows).
#include "support/locale_guard.h"

#include <cstring>

namespace onlineupload::testing {
namespace {

LCID LocaleFor(const char* name) {
  if (std::strcmp(name, "C") == 0)
    return MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
  if (std::strcmp(name, "C.UTF-8") == 0)
    return MAKELCID(MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), SORT_DEFAULT);
  return 0;
}

}  // namespace

LocaleGuard::LocaleGuard(const char* name) : previous(::GetThreadLocale()) {
  LCID locale = LocaleFor(name);
  active = locale != 0 && ::SetThreadLocale(locale);
}

LocaleGuard::~LocaleGuard() {
  if (active) ::SetThreadLocale(previous);
}

}  // namespace onlineupload::testing
