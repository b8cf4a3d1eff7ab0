// commands.h - the sub-commands of onlineupload; each returns the exit code or throws Failure.
#pragma once

#include <cstdint>
#include <string>

#include "operations.h"
#include "service_table.h"
#include "sign_in.h"
#include "uploader_handle.h"

namespace cli {

struct CommandOptions {
  ClientCredentials credentials;
  SignInOptions signIn;
  bool json = false;
  bool showToken = false;
};

struct UploadOptions {
  std::string file;
  VideoDetails details;
  std::string playlist;  // title of a playlist to put the video in; empty: none
  uint64_t maxRate = 0;  // bytes per second; 0: no limit
};

int Login(const ServiceInfo& service, const CommandOptions& options);
int Upload(const ServiceInfo& service, const CommandOptions& options, UploadOptions upload);
int Limits(const ServiceInfo& service, const CommandOptions& options);
int Categories(const ServiceInfo& service, const CommandOptions& options);
int WhoAmI(const ServiceInfo& service, const CommandOptions& options);
int PlaylistCreate(const ServiceInfo& service, const CommandOptions& options,
                   const std::string& title, const std::string& description);
int PlaylistAdd(const ServiceInfo& service, const CommandOptions& options,
                const std::string& playlistId, const std::string& videoId);
int Logout(const ServiceInfo& service, const CommandOptions& options);

struct SandboxOptions {
  uint16_t httpPort = 0;
  uint16_t httpsPort = 0;
  std::string dataDirectory;
};
int RunSandbox(const SandboxOptions& options);

struct DemoOptions {
  SandboxOptions sandbox;
  bool keep = false;  // leave the sandbox running until Ctrl-C
  uint64_t maxRate = 0;
};
int Demo(const DemoOptions& options);

}  // namespace cli
