// account_commands.h - login, logout and whoami: signing in, forgetting a stored sign-in and
// naming the signed-in account. Each returns the exit code or throws Failure.
#pragma once

#include "command_options.h"
#include "service_table.h"

namespace cli {

int Login(const ServiceInfo& service, const CommandOptions& options);
int Logout(const ServiceInfo& service, const CommandOptions& options);
int WhoAmI(const ServiceInfo& service, const CommandOptions& options);

}  // namespace cli
