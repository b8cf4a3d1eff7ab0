// fault_injector.h - sets one fault of the matrix on an endpoint of the sandbox, and clears it.
#pragma once

#include <memory>
#include <mutex>

#include "reliability/fault_matrix.h"
#include "sandbox/sandbox.h"
#include "support/local_servers.h"

namespace onlineupload::testing {

class FaultInjector {
 public:
  // A TLS fault starts its server here, so that Apply only changes settings.
  FaultInjector(sandbox::Sandbox& sandbox, const Endpoint& endpoint, FaultKind fault);
  ~FaultInjector();  // clears
  FaultInjector(const FaultInjector&) = delete;
  FaultInjector& operator=(const FaultInjector&) = delete;

  // Sets the fault; may run on the upload thread while the host's thread waits for it.
  void Apply();
  // Removes every fault of the sandbox and restores the connection settings.
  void Clear();

 private:
  // ONLINEUPLOAD_CONNECT_TO with the endpoint's host:port sent to 127.0.0.1:port first.
  std::string ConnectToWithEndpointAt(uint16_t port) const;

  sandbox::Sandbox& sandbox;
  const Endpoint& endpoint;
  const FaultKind fault;
  std::mutex mutex;
  std::unique_ptr<ScopedEnvironment> connectTo;
  std::unique_ptr<TemporaryDirectory> untrustedDirectory;
  std::unique_ptr<sandbox::TestCertificates> untrustedCertificates;
  std::unique_ptr<sandbox::HttpServer> untrustedServer;
};

}  // namespace onlineupload::testing
