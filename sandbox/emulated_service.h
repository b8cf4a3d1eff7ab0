// emulated_service.h - what one emulated online service offers the sandbox: its hosts, its
// answers, its consent decision and its demo accounts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sandbox/server/http_server.h"
#include "sandbox/sessions/upload_session_store.h"
#include "sandbox/store.h"

namespace onlineupload::sandbox {

// What a service may use while answering.
struct ServiceContext {
  SandboxStore& store;
  std::string dashboardUrl;  // "http://127.0.0.1:PORT/"
  // The resumable upload sessions every service's endpoints share (sandbox/sessions/).
  UploadSessionStore& sessions;
};

class EmulatedService {
 public:
  virtual ~EmulatedService() = default;

  virtual std::string Name() const = 0;  // short and lower case, e.g. "facebook"
  virtual std::vector<std::string> Hosts() const = 0;
  // Accounts the sandbox creates at start.
  virtual std::vector<Account> DemoAccounts() const { return {}; }
  // Lines describing the demo application credentials, for the sandbox program's banner.
  virtual std::vector<std::string> DemoCredentials() const { return {}; }

  // The answer to a request for one of Hosts(); nullopt for a path the service does not have
  // (the sandbox answers 404).
  virtual std::optional<Response> Handle(const Request& request, ServiceContext& context) = 0;

  // What choosing Allow or Deny on the consent page that dialog opened does: the address the
  // browser reaches next. nullopt when dialog is no valid consent request of this service.
  // account: an account id or name; empty: the service's first account.
  virtual std::optional<std::string> FollowConsent(const Request& dialog, bool allow,
                                                   const std::string& account,
                                                   ServiceContext& context) {
    (void)dialog, (void)allow, (void)account, (void)context;
    return std::nullopt;
  }

  // The address of a published video's page, for the dashboard; empty when there is none.
  virtual std::string WatchUrl(const StoredVideo& video) const {
    (void)video;
    return "";
  }
};

}  // namespace onlineupload::sandbox
