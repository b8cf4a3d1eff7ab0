// local_servers.h - a plain and a TLS test server on loopback that the library reaches under a
// public-looking host name, through ONLINEUPLOAD_CONNECT_TO and ONLINEUPLOAD_CA_BUNDLE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"

namespace onlineupload::testing {

// Sets an environment variable for the life of the object, restoring the old value after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name;
  bool hadValue = false;
  std::string oldValue;
};

// A fresh temporary directory, removed with everything in it at the end.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  const std::string& Path() const { return path; }
  // Writes a file of the given content and returns its path.
  std::string WriteFile(const std::string& name, const std::string& content) const;

 private:
  std::string path;
};

// An answer of status with body, for a handler.
sandbox::Response Answer(int status, std::string body);

class LocalServers {
 public:
  // hosts: the names the servers answer for; the certificate covers certificateHosts (default:
  // hosts), signed by a CA that ONLINEUPLOAD_CA_BUNDLE names (or by an unrelated CA when
  // trustedCa is false).
  explicit LocalServers(std::vector<std::string> hosts,
                        std::vector<std::string> certificateHosts = {}, bool trustedCa = true,
                        uint64_t bodyLimit = 64u << 20);
  ~LocalServers();

  sandbox::HttpServer& Plain() { return *plain; }
  sandbox::HttpServer& Tls() { return *tls; }
  // Sets the same handler on both servers.
  void SetHandler(const sandbox::HttpServer::Handler& handler);
  // Every request recorded by either server, the plain ones first.
  std::vector<sandbox::Request> Requests() const;

 private:
  TemporaryDirectory directory;
  std::unique_ptr<sandbox::TestCertificates> certificates;
  std::unique_ptr<sandbox::TestCertificates> otherCa;
  std::unique_ptr<sandbox::HttpServer> plain;
  std::unique_ptr<sandbox::HttpServer> tls;
  std::unique_ptr<ScopedEnvironment> connectTo;
  std::unique_ptr<ScopedEnvironment> caBundle;
};

}  // namespace onlineupload::testing
