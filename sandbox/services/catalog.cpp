// catalog.cpp - every emulated service the sandbox installs by default; a new service adds its
// line here.
#include "sandbox/services/catalog.h"

namespace onlineupload::sandbox {

std::vector<std::unique_ptr<EmulatedService>> MakeDefaultServices() {
  std::vector<std::unique_ptr<EmulatedService>> services;
  return services;
}

}  // namespace onlineupload::sandbox
