// start_environment.h - what the test entry that started the process says about its environment.
#pragma once

#include <cstdlib>
#include <string>

namespace onlineupload::testing {

// The system codeset the locale variables of the start environment name, as the test entry that
// set them declares it in ONLINEUPLOAD_TEST_SYSTEM_CODESET ("UTF-8" or "ASCII"); empty when the
// process was started without one.
inline std::string DeclaredSystemCodeset() {
  const char* declared = std::getenv("ONLINEUPLOAD_TEST_SYSTEM_CODESET");
  return declared != nullptr ? declared : "";
}

}  // namespace onlineupload::testing
