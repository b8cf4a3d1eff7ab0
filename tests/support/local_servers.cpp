// local_servers.cpp - a plain and a TLS test server on loopback reached under public host names.
#include "support/local_servers.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace onlineupload::testing {

ScopedEnvironment::ScopedEnvironment(std::string variable, const std::string& value)
    : name(std::move(variable)) {
  if (const char* old = getenv(name.c_str())) {
    hadValue = true;
    oldValue = old;
  }
  setenv(name.c_str(), value.c_str(), 1);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (hadValue) {
    setenv(name.c_str(), oldValue.c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

TemporaryDirectory::TemporaryDirectory() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "onlineupload-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TemporaryDirectory::WriteFile(const std::string& name,
                                          const std::string& content) const {
  std::string file = path + "/" + name;
  std::ofstream out(file, std::ios::binary);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return file;
}

sandbox::Response Answer(int status, std::string body) {
  sandbox::Response response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

LocalServers::LocalServers(std::vector<std::string> hosts,
                           std::vector<std::string> certificateHosts, bool trustedCa,
                           uint64_t bodyLimit) {
  if (certificateHosts.empty()) certificateHosts = hosts;
  std::filesystem::create_directories(directory.Path() + "/server");
  std::filesystem::create_directories(directory.Path() + "/other");
  certificates =
      sandbox::TestCertificates::Generate(directory.Path() + "/server", certificateHosts);
  otherCa = sandbox::TestCertificates::Generate(directory.Path() + "/other", {"unrelated.test"},
                                                "unrelated CA");
  sandbox::HttpServer::Options plainOptions;
  plainOptions.bodyLimit = bodyLimit;
  sandbox::HttpServer::Options tlsOptions = plainOptions;
  tlsOptions.tls = true;
  tlsOptions.certificateFile = certificates->CertificateFile();
  tlsOptions.keyFile = certificates->KeyFile();
  plain = std::make_unique<sandbox::HttpServer>(plainOptions);
  tls = std::make_unique<sandbox::HttpServer>(tlsOptions);
  if (!plain->Start() || !tls->Start()) throw std::runtime_error("test servers did not start");

  std::string mapping;
  for (const std::string& host : hosts) {
    if (!mapping.empty()) mapping += ",";
    mapping += host + ":80:127.0.0.1:" + std::to_string(plain->Port()) + ",";
    mapping += host + ":443:127.0.0.1:" + std::to_string(tls->Port());
  }
  connectTo = std::make_unique<ScopedEnvironment>("ONLINEUPLOAD_CONNECT_TO", mapping);
  caBundle = std::make_unique<ScopedEnvironment>(
      "ONLINEUPLOAD_CA_BUNDLE", trustedCa ? certificates->CaFile() : otherCa->CaFile());
}

LocalServers::~LocalServers() {
  tls->Stop();
  plain->Stop();
}

void LocalServers::SetHandler(const sandbox::HttpServer::Handler& handler) {
  plain->SetHandler(handler);
  tls->SetHandler(handler);
}

std::vector<sandbox::Request> LocalServers::Requests() const {
  std::vector<sandbox::Request> all = plain->Requests();
  for (sandbox::Request& request : tls->Requests()) all.push_back(std::move(request));
  return all;
}

}  // namespace onlineupload::testing
