// named_pipe.cpp - a named pipe without a writer, for tests.
#include "support/named_pipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

namespace onlineupload::testing {

NamedPipe::NamedPipe(std::string pipePath) : path(std::move(pipePath)) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path);
}

NamedPipe::~NamedPipe() { ::unlink(path.c_str()); }

bool NamedPipe::ReleaseWaitingReader() const {
  // Non-blocking, a writer's open fails at once (ENXIO) unless a reader is there.
  const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (writer < 0) return false;
  ::close(writer);
  return true;
}

}  // namespace onlineupload::testing
