// command_options.h - what every service sub-command is given: the user's client credentials,
// how to sign in, and how to print.
#pragma once

#include "sign_in.h"
#include "uploader_handle.h"

namespace cli {

struct CommandOptions {
  ClientCredentials credentials;
  SignInOptions signIn;
  bool json = false;
  bool showToken = false;
};

}  // namespace cli
