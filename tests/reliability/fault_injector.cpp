// fault_injector.cpp - sets one fault of the matrix on an endpoint of the sandbox, and clears it.
#include "reliability/fault_injector.h"

#include <stdexcept>

namespace onlineupload::testing {
namespace {

// Nothing listens on port 1 of the loopback interface (binding it takes privileges).
constexpr uint16_t kClosedPort = 1;

// Bytes that are no JSON, form text or XML answer, and hold none of their markers.
constexpr const char* kGarbage = "\x1b[2J\x7f~~ this is not the answer ~~\xfe\xff <<<<";

// Translates a fault kind into the entry that InjectFault takes. Kinds that spoil the answer or
// the transfer get a sandbox entry. The two that act on the connection have none, because Apply
// brings them about through ONLINEUPLOAD_CONNECT_TO.
sandbox::Fault SandboxFault(FaultKind kind) {
  sandbox::Fault fault;
  switch (kind) {
    case FaultKind::kServerError:
      fault.kind = sandbox::Fault::Kind::kStatus;
      fault.status = 500;
      fault.body = "<html><body><h1>500 Internal Server Error</h1></body></html>";
      break;
    case FaultKind::kGarbage:
      fault.kind = sandbox::Fault::Kind::kGarbageBody;
      fault.body = kGarbage;
      break;
    case FaultKind::kTruncated:
      fault.kind = sandbox::Fault::Kind::kTruncatedBody;
      fault.bytes = 10;
      break;
    case FaultKind::kDropped:
      fault.kind = sandbox::Fault::Kind::kDropAfterBytes;
      fault.bytes = 1000;
      break;
    case FaultKind::kStalled:
      fault.kind = sandbox::Fault::Kind::kStall;
      fault.bytes = 1000;
      break;
    case FaultKind::kRefused:
    case FaultKind::kTls:
      // Apply handles both kinds before it calls this function, so the throw marks a wrong caller
      // instead of injecting an empty fault.
      throw std::logic_error("not a fault of the sandbox's table");
  }
  return fault;
}

// A request that passes through unharmed, using up one place in front of the real fault.
sandbox::Fault PassThrough() {
  // A delay of zero milliseconds changes nothing for the client, but it is still an entry in the
  // sandbox's table.
  sandbox::Fault fault;
  fault.kind = sandbox::Fault::Kind::kDelay;
  fault.milliseconds = 0;
  return fault;
}

}  // namespace

// Keeps references to the sandbox and the endpoint, so both must outlive the injector. For kinds
// other than TLS nothing more is set up and untrustedServer stays null.
FaultInjector::FaultInjector(sandbox::Sandbox& sandbox, const Endpoint& endpoint, FaultKind fault)
    : sandbox(sandbox), endpoint(endpoint), fault(fault) {
  if (fault != FaultKind::kTls) return;
  untrustedDirectory = std::make_unique<TemporaryDirectory>();
  // The certificate is issued for the endpoint's own host name, so the unknown CA is the fault and
  // not a name mismatch.
  untrustedCertificates = sandbox::TestCertificates::Generate(
      untrustedDirectory->Path(), {endpoint.host}, "a CA nobody trusts");
  sandbox::HttpServer::Options options;
  options.tls = true;
  options.certificateFile = untrustedCertificates->CertificateFile();
  options.keyFile = untrustedCertificates->KeyFile();
  untrustedServer = std::make_unique<sandbox::HttpServer>(options);
  if (!untrustedServer->Start()) throw std::runtime_error("the untrusted TLS server did not start");
}

// The connection setting is restored before the server stops, so that it does not go on pointing
// at a port nobody serves.
FaultInjector::~FaultInjector() {
  Clear();
  if (untrustedServer) untrustedServer->Stop();
}

std::string FaultInjector::ConnectToWithEndpointAt(uint16_t port) const {
  return std::string(endpoint.host) + ":" + std::to_string(endpoint.port) +
         ":127.0.0.1:" + std::to_string(port) + "," + sandbox.ConnectToSetting();
}

void FaultInjector::Apply() {
  std::lock_guard<std::mutex> lock(mutex);
  switch (fault) {
    case FaultKind::kRefused:
      connectTo = std::make_unique<ScopedEnvironment>("ONLINEUPLOAD_CONNECT_TO",
                                                      ConnectToWithEndpointAt(kClosedPort));
      return;
    case FaultKind::kTls:
      connectTo = std::make_unique<ScopedEnvironment>(
          "ONLINEUPLOAD_CONNECT_TO", ConnectToWithEndpointAt(untrustedServer->Port()));
      return;
    default:
      // With skip 3 this queues three pass-throughs and then the fault, so the fourth matching
      // request meets it.
      for (unsigned i = 0; i < endpoint.skip; ++i)
        sandbox.InjectFault(endpoint.host, endpoint.path, PassThrough());
      sandbox.InjectFault(endpoint.host, endpoint.path, SandboxFault(fault));
      return;
  }
}

// May run again after an explicit call, as the destructor does: resetting an empty connectTo does
// nothing.
void FaultInjector::Clear() {
  std::lock_guard<std::mutex> lock(mutex);
  connectTo.reset();
  sandbox.ClearFaults();
}

}  // namespace onlineupload::testing
