// failure.h - how a command gives up: the message a person reads and the exit code.
#pragma once

#include <stdexcept>
#include <string>

namespace cli {

enum ExitCode { kExitSuccess = 0, kExitFailure = 1, kExitUsage = 2, kExitCancelled = 130 };

class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, int exitCode = kExitFailure)
      : std::runtime_error(message), exitCode(exitCode) {}
  int ExitCode() const { return exitCode; }

 private:
  int exitCode;
};

// The service's uploader is not in this build (it gives no sign-in address).
class Unavailable : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace cli
