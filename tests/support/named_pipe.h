// named_pipe.h - a named pipe (FIFO) that nobody writes to, for tests of code that must not
// block on one, with a way out for a reader that blocked all the same.
#pragma once

#include <string>

namespace onlineupload::testing {

class NamedPipe {
 public:
  explicit NamedPipe(std::string path);  // creates the pipe; throws when it cannot
  ~NamedPipe();                          // removes it
  NamedPipe(const NamedPipe&) = delete;
  NamedPipe& operator=(const NamedPipe&) = delete;

  const std::string& Path() const { return path; }
  // Opens the pipe for writing and closes it again, which lets a reader blocked in opening it go
  // on (and then read the end of the data). False when no reader had it open.
  bool ReleaseWaitingReader() const;

 private:
  std::string path;
};

}  // namespace onlineupload::testing
