// catalog.h - every emulated service the sandbox installs by default.
#pragma once

#include <memory>
#include <vector>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox {

std::vector<std::unique_ptr<EmulatedService>> MakeDefaultServices();

}  // namespace onlineupload::sandbox
