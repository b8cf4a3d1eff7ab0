// sandbox.h - the local emulator of the online video services: HTTPS and HTTP listeners on
// loopback, a throw-away CA, routing by Host to the emulated services, their shared store, and
// the controls tests use (recorded requests, faults, expiry, accounts, consent).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sandbox/emulated_service.h"
#include "sandbox/server/http_server.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox {

class Sandbox {
 public:
  struct Options {
    uint16_t httpPort = 0;  // 0: an ephemeral port
    uint16_t httpsPort = 0;
    std::string dataDirectory;        // empty: a new temporary directory, removed with the sandbox
    bool defaultServices = true;      // install every emulated service of the catalog
    uint64_t bodyLimit = 4ull << 30;  // largest request body a service gets whole
    // A longer request body goes to a file under the data directory ("incoming"), not memory.
    uint64_t memoryBodyLimit = 1u << 20;
    // Connections each listener serves at once (0: no cap); more wait in its queue.
    unsigned maxConnections = 256;
    // A connection silent for this long is closed (0: never); slow and paused transfers of real
    // clients stay well within it.
    uint32_t idleTimeoutMs = 60000;
    bool proxy = false;      // also an HTTP proxy for the emulated hosts
    uint16_t proxyPort = 0;  // 0: an ephemeral port
    // The hostile mode: values handed out carry hostile content (Store().Hostile() changes it
    // later); no variants: the normal mode.
    HostileMode hostile;
  };

  Sandbox();
  explicit Sandbox(Options options);
  ~Sandbox();  // stops; removes a temporary data directory
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // Before Start: an extra service (e.g. one a test defines); its hosts join the certificate.
  void AddService(std::unique_ptr<EmulatedService> service);
  // Generates the CA and certificate, creates the demo accounts, opens both listeners.
  bool Start();
  void Stop();
  bool Running() const;

  uint16_t HttpPort() const;
  uint16_t HttpsPort() const;
  // The proxy's port (0 without one): CONNECT host:443 and absolute-URI requests for the
  // emulated hosts reach the HTTPS and HTTP listeners, any other host is refused.
  uint16_t ProxyPort() const;
  // "HOST:443:127.0.0.1:TLSPORT,HOST:80:127.0.0.1:PORT,..." for every emulated host, the value
  // of ONLINEUPLOAD_CONNECT_TO.
  std::string ConnectToSetting() const;
  std::string CaBundlePath() const;  // the CA's PEM, the value of ONLINEUPLOAD_CA_BUNDLE
  std::string DashboardUrl() const;  // "http://127.0.0.1:PORT/"
  const std::string& DataDirectory() const;
  std::vector<std::string> Hosts() const;  // every host the certificate covers
  // The demo application credentials and accounts, one line each.
  std::vector<std::string> DemoLines() const;

  // Every request received on either listener, in arrival order (bodies of more than 1 MiB are
  // kept only in part; bodyLength tells the whole).
  std::vector<Request> Requests() const;
  // Only those for one host, or for every host of one service (by its name).
  std::vector<Request> RequestsTo(const std::string& hostOrService) const;
  void ClearRequests();
  bool WaitForRequests(size_t n, uint32_t timeoutMs) const;
  // Called after every answer (status 0: none went out), on the connection's thread.
  void SetReporter(HttpServer::Reporter reporter);

  SandboxStore& Store();
  // The resumable upload sessions the services hand out.
  UploadSessionStore& Sessions();

  // A fault for requests to host (empty: any host) whose path starts with pathPrefix, used
  // count times (0: until ClearFaults), over HTTP and HTTPS alike.
  void InjectFault(const std::string& host, const std::string& pathPrefix, Fault fault,
                   unsigned count = 1);
  void ClearFaults();
  bool ExpireToken(const std::string& token);  // any code or token; false when unknown
  void AddAccount(const Account& account);
  void AdvanceClock(std::chrono::seconds by);

  // What the browser reaches after the consent page that dialogUrl opens, with Allow or Deny
  // chosen for account (id or name; empty: the service's first); empty when dialogUrl is no
  // valid consent request of an emulated service.
  std::string FollowConsent(const std::string& dialogUrl, bool allow,
                            const std::string& account = "");

  // Answers request in-process as the listeners would (routing, services, dashboard).
  Response Dispatch(const Request& request);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace onlineupload::sandbox
