// tinyproxy.h - a real HTTP proxy for tests: tinyproxy started on a loopback port with a
// configuration of its own in a temporary directory, stopped with the object.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "support/local_servers.h"

namespace onlineupload::testing {

class Tinyproxy {
 public:
  // The installed program, or an empty text.
  static std::string Program();

  // Starts the proxy allowing CONNECT to the given port only. Running() tells whether it
  // listens.
  explicit Tinyproxy(uint16_t connectPort);
  ~Tinyproxy();
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  bool Running() const { return port != 0; }
  // "http://127.0.0.1:<port>", the value for https_proxy.
  std::string Address() const;
  // What the proxy logged so far.
  std::string Log() const;

 private:
  TemporaryDirectory directory;
  pid_t pid = -1;
  uint16_t port = 0;
};

}  // namespace onlineupload::testing
