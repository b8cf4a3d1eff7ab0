// sandbox.cpp - the local emulator of the online video services: HTTPS and HTTP listeners on
// loopback, a throw-away CA, routing by Host to the emulated services, their shared store, and
// the controls tests use (recorded requests, faults, expiry, accounts, consent).
#include "sandbox/sandbox.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

#include "sandbox/consent_page.h"
#include "sandbox/dashboard.h"
#include "sandbox/emulated_hosts.h"
#include "sandbox/request_inspector.h"
#include "sandbox/responses.h"
#include "sandbox/server/fault_table.h"
#include "sandbox/server/proxy_server.h"
#include "sandbox/server/request_log.h"
#include "sandbox/server/text_case.h"
#include "sandbox/services/catalog.h"
#include "sandbox/temporary_directory.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

// Bodies longer than this are kept only in part in the request log.
constexpr uint64_t kRecordedBodyLimit = 1u << 20;
// Under the data directory: request bodies too long for memory, each while its request lasts.
constexpr char kIncomingDirectory[] = "incoming";
// Under the data directory: the bytes of resumable upload sessions.
constexpr char kSessionsDirectory[] = "sessions";

Response NotFoundPage(const std::string& what) {
  return HtmlResponse(404,
                      HtmlPage("Not Found", "<h1>Not Found</h1>\n<p>" + EscapeHtml(what) + "</p>"));
}

}  // namespace

struct Sandbox::Impl {
  explicit Impl(Options given) : options(std::move(given)) {
    if (options.dataDirectory.empty()) {
      temporary = std::make_unique<TemporaryDirectory>();
      dataDirectory = temporary->Path();
    } else {
      dataDirectory = options.dataDirectory;
      std::error_code error;
      std::filesystem::create_directories(dataDirectory, error);
    }
    store = std::make_unique<SandboxStore>(dataDirectory);
    sessions = std::make_unique<UploadSessionStore>(dataDirectory + "/" + kSessionsDirectory);
    store->Hostile().SetMode(options.hostile);
    if (options.defaultServices) services = MakeDefaultServices();
  }

  ServiceContext Context() { return ServiceContext{*store, DashboardUrl(), *sessions}; }
  std::string DashboardUrl() const {
    return "http://127.0.0.1:" + std::to_string(plain ? plain->Port() : 0) + "/";
  }
  EmulatedService* ServiceFor(const std::string& host) const {
    const auto found = byHost.find(host);
    return found == byHost.end() ? nullptr : found->second;
  }
  EmulatedService* ServiceNamed(const std::string& name) const {
    for (const auto& service : services) {
      if (service->Name() == name) return service.get();
    }
    return nullptr;
  }
  std::string WatchUrl(const StoredVideo& video) const {
    const EmulatedService* service = ServiceNamed(video.service);
    return service != nullptr ? service->WatchUrl(video) : "";
  }
  std::vector<std::string> DemoLines() const;
  std::optional<Response> WatchPage(const StoredVideo& video);
  void Report(const Request& request, int status);
  Response Dispatch(const Request& request);
  Response DecideConsent(const Request& request, EmulatedService& service);
  bool StartServers();
  bool StartProxy();

  Options options;
  std::unique_ptr<TemporaryDirectory> temporary;
  std::string dataDirectory;
  std::unique_ptr<SandboxStore> store;
  std::unique_ptr<UploadSessionStore> sessions;
  std::vector<std::unique_ptr<EmulatedService>> services;
  std::map<std::string, EmulatedService*> byHost;
  std::vector<std::string> hosts;
  std::unique_ptr<TestCertificates> certificates;
  std::shared_ptr<FaultTable> faults = std::make_shared<FaultTable>();
  std::shared_ptr<RequestLog> log = std::make_shared<RequestLog>();
  std::unique_ptr<HttpServer> plain;
  std::unique_ptr<ProxyServer> proxy;
  std::unique_ptr<HttpServer> tls;
  RequestInspector inspector;
  std::mutex reporterMutex;
  HttpServer::Reporter reporter;  // the caller's, behind the inspector
  bool demoAccountsCreated = false;
};

std::vector<std::string> Sandbox::Impl::DemoLines() const {
  std::vector<std::string> lines;
  for (const auto& service : services) {
    for (const std::string& line : service->DemoCredentials())
      lines.push_back(service->Name() + ": " + line);
    for (const Account& account : store->Accounts(service->Name())) {
      lines.push_back(service->Name() + ": account \"" + account.name + "\" id " + account.id +
                      ", upload limit " + std::to_string(account.uploadSizeLimit) + " bytes / " +
                      std::to_string(account.uploadLengthLimit) + " s");
    }
  }
  return lines;
}

// The service's own watch page of a video, as a plain browser would get it from the service.
std::optional<Response> Sandbox::Impl::WatchPage(const StoredVideo& video) {
  EmulatedService* service = ServiceNamed(video.service);
  const auto url = service != nullptr ? SplitUrl(service->WatchUrl(video)) : std::nullopt;
  if (!url || ServiceFor(url->host) != service) return std::nullopt;
  ServiceContext context = Context();
  return service->Handle(BrowserRequest(url->host, url->target, url->scheme == "https"), context);
}

// Every request a service received goes to the inspector; the dashboard's own do not.
void Sandbox::Impl::Report(const Request& request, int status) {
  const std::string host = request.Host();
  if (!IsDashboardHost(host)) {
    const EmulatedService* service = ServiceFor(host);
    inspector.Record(request, status, service != nullptr ? service->Name() : "unknown host");
  }
  std::lock_guard<std::mutex> lock(reporterMutex);
  if (reporter) reporter(request, status);
}

Response Sandbox::Impl::DecideConsent(const Request& request, EmulatedService& service) {
  const auto decision = ParseConsentDecision(request);
  ServiceContext context = Context();
  const auto next = decision ? service.FollowConsent(decision->dialog, decision->allow,
                                                     decision->account, context)
                             : std::nullopt;
  if (!next)
    return HtmlResponse(400, HtmlPage("Error", "<h1>This sign-in request is not valid.</h1>"));
  return Redirect(*next);
}

Response Sandbox::Impl::Dispatch(const Request& request) {
  const std::string host = request.Host();
  if (IsDashboardHost(host)) {
    std::vector<std::string> names;
    for (const auto& service : services) names.push_back(service->Name());
    const DashboardView view{
        *store,     [this](const StoredVideo& video) { return WatchUrl(video); },  DemoLines(),
        &inspector, [this](const StoredVideo& video) { return WatchPage(video); }, names};
    auto page = DashboardResponse(request, view);
    return page ? std::move(*page) : NotFoundPage("The sandbox has no page " + request.path + ".");
  }
  EmulatedService* service = ServiceFor(host);
  if (service == nullptr) return NotFoundPage("The sandbox emulates no service at " + host + ".");
  if (request.path == kConsentDecisionPath) return DecideConsent(request, *service);
  ServiceContext context = Context();
  auto answer = service->Handle(request, context);
  return answer ? std::move(*answer)
                : NotFoundPage("No page " + request.path + " at " + host + ".");
}

bool Sandbox::Impl::StartServers() {
  HttpServer::Options base;
  base.bodyLimit = options.bodyLimit;
  base.recordBodyLimit = kRecordedBodyLimit;
  base.memoryBodyLimit = options.memoryBodyLimit;
  base.spoolDirectory = dataDirectory + "/" + kIncomingDirectory;
  // Bodies of an earlier run that ended abruptly.
  std::error_code ignored;
  std::filesystem::remove_all(base.spoolDirectory, ignored);
  base.faults = faults;
  base.log = log;
  base.maxConnections = options.maxConnections;
  base.idleTimeoutMs = options.idleTimeoutMs;

  HttpServer::Options plainOptions = base;
  plainOptions.port = options.httpPort;
  HttpServer::Options tlsOptions = base;
  tlsOptions.tls = true;
  tlsOptions.port = options.httpsPort;
  tlsOptions.certificateFile = certificates->CertificateFile();
  tlsOptions.keyFile = certificates->KeyFile();

  plain = std::make_unique<HttpServer>(plainOptions);
  tls = std::make_unique<HttpServer>(tlsOptions);
  for (HttpServer* server : {plain.get(), tls.get()}) {
    server->SetHandler([this](const Request& request) { return Dispatch(request); });
    server->SetReporter([this](const Request& request, int status) { Report(request, status); });
  }
  if (plain->Start() && tls->Start() && StartProxy()) return true;
  plain.reset();
  tls.reset();
  return false;
}

// Only the hosts the sandbox answers for, on the ports their services use.
bool Sandbox::Impl::StartProxy() {
  if (!options.proxy) return true;
  proxy = std::make_unique<ProxyServer>(
      options.proxyPort,
      [this](const std::string& host, uint16_t port) -> uint16_t {
        if (std::find(hosts.begin(), hosts.end(), host) == hosts.end()) return 0;
        if (port == 443) return tls->Port();
        if (port == 80) return plain->Port();
        return 0;
      },
      options.idleTimeoutMs);
  if (proxy->Start()) return true;
  proxy.reset();
  return false;
}

Sandbox::Sandbox() : Sandbox(Options{}) {}
Sandbox::Sandbox(Options options) : impl(std::make_unique<Impl>(std::move(options))) {}

Sandbox::~Sandbox() {
  Stop();
  impl->store.reset();
  impl->sessions.reset();
}

void Sandbox::AddService(std::unique_ptr<EmulatedService> service) {
  if (!Running() && service) impl->services.push_back(std::move(service));
}

bool Sandbox::Start() {
  if (Running() || impl->dataDirectory.empty()) return false;
  impl->byHost.clear();
  impl->hosts = EmulatedHosts();
  for (const auto& service : impl->services) {
    for (const std::string& host : service->Hosts()) {
      const std::string lower = ToLowerAscii(host);
      impl->byHost.emplace(lower, service.get());
      if (std::find(impl->hosts.begin(), impl->hosts.end(), lower) == impl->hosts.end())
        impl->hosts.push_back(lower);
    }
  }
  if (!impl->demoAccountsCreated) {
    for (const auto& service : impl->services) {
      for (const Account& account : service->DemoAccounts()) {
        if (!impl->store->FindAccount(account.service, account.id))
          impl->store->AddAccount(account);
      }
    }
    impl->demoAccountsCreated = true;
  }
  const std::string tlsDirectory = impl->dataDirectory + "/tls";
  std::error_code error;
  std::filesystem::create_directories(tlsDirectory, error);
  impl->certificates =
      TestCertificates::Generate(tlsDirectory, impl->hosts, "onlineupload sandbox CA");
  return impl->certificates && impl->StartServers();
}

void Sandbox::Stop() {
  if (impl->proxy) impl->proxy->Stop();
  impl->proxy.reset();
  if (impl->plain) impl->plain->Stop();
  if (impl->tls) impl->tls->Stop();
  impl->plain.reset();
  impl->tls.reset();
}

bool Sandbox::Running() const { return impl->plain != nullptr; }
uint16_t Sandbox::HttpPort() const { return impl->plain ? impl->plain->Port() : 0; }
uint16_t Sandbox::HttpsPort() const { return impl->tls ? impl->tls->Port() : 0; }
uint16_t Sandbox::ProxyPort() const { return impl->proxy ? impl->proxy->Port() : 0; }

std::string Sandbox::ConnectToSetting() const {
  std::string setting;
  for (const std::string& host : impl->hosts) {
    if (!setting.empty()) setting += ",";
    setting += host + ":443:127.0.0.1:" + std::to_string(HttpsPort()) + "," + host +
               ":80:127.0.0.1:" + std::to_string(HttpPort());
  }
  return setting;
}

std::string Sandbox::CaBundlePath() const {
  return impl->certificates ? impl->certificates->CaFile() : "";
}
std::string Sandbox::DashboardUrl() const { return impl->DashboardUrl(); }
const std::string& Sandbox::DataDirectory() const { return impl->dataDirectory; }
std::vector<std::string> Sandbox::Hosts() const { return impl->hosts; }
std::vector<std::string> Sandbox::DemoLines() const { return impl->DemoLines(); }

std::vector<Request> Sandbox::Requests() const { return impl->log->All(); }

std::vector<Request> Sandbox::RequestsTo(const std::string& hostOrService) const {
  const EmulatedService* service = impl->ServiceNamed(hostOrService);
  const std::string host = ToLowerAscii(hostOrService);
  std::vector<Request> matching;
  for (Request& request : impl->log->All()) {
    const bool wanted =
        service != nullptr ? impl->ServiceFor(request.Host()) == service : request.Host() == host;
    if (wanted) matching.push_back(std::move(request));
  }
  return matching;
}

void Sandbox::ClearRequests() { impl->log->Clear(); }
bool Sandbox::WaitForRequests(size_t n, uint32_t timeoutMs) const {
  return impl->log->WaitFor(n, timeoutMs);
}

void Sandbox::SetReporter(HttpServer::Reporter reporter) {
  std::lock_guard<std::mutex> lock(impl->reporterMutex);
  impl->reporter = std::move(reporter);
}

SandboxStore& Sandbox::Store() { return *impl->store; }

UploadSessionStore& Sandbox::Sessions() { return *impl->sessions; }

void Sandbox::InjectFault(const std::string& host, const std::string& pathPrefix, Fault fault,
                          unsigned count) {
  impl->faults->Add(ToLowerAscii(host), pathPrefix, std::move(fault), count);
}

void Sandbox::ClearFaults() { impl->faults->Clear(); }
bool Sandbox::ExpireToken(const std::string& token) { return impl->store->Expire(token); }
void Sandbox::AddAccount(const Account& account) { impl->store->AddAccount(account); }
void Sandbox::AdvanceClock(std::chrono::seconds by) { impl->store->AdvanceClock(by); }

std::string Sandbox::FollowConsent(const std::string& dialogUrl, bool allow,
                                   const std::string& account) {
  const auto url = SplitUrl(dialogUrl);
  EmulatedService* service = url ? impl->ServiceFor(url->host) : nullptr;
  if (service == nullptr) return "";
  ServiceContext context = impl->Context();
  const auto next = service->FollowConsent(
      BrowserRequest(url->host, url->target, url->scheme == "https"), allow, account, context);
  return next.value_or("");
}

Response Sandbox::Dispatch(const Request& request) { return impl->Dispatch(request); }

}  // namespace onlineupload::sandbox
