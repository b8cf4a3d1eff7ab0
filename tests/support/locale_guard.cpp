// locale_guard.cpp - switches the calling thread to a named locale for the life of a scope.
#include "support/locale_guard.h"

namespace onlineupload::testing {

LocaleGuard::LocaleGuard(const char* name)
    : created(newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0))),
      previous(static_cast<locale_t>(0)) {
  if (Active()) previous = uselocale(created);
}

LocaleGuard::~LocaleGuard() {
  if (!Active()) return;
  uselocale(previous);
  freelocale(created);
}

}  // namespace onlineupload::testing
