// service_commands.h - limits and categories: what the account may upload and which categories
// the service offers. Each returns the exit code or throws Failure.
#pragma once

#include "command_options.h"
#include "service_table.h"

namespace cli {

int Limits(const ServiceInfo& service, const CommandOptions& options);
int Categories(const ServiceInfo& service, const CommandOptions& options);

}  // namespace cli
