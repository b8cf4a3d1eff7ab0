// sandbox_banner.cpp - what the command prints about a running sandbox: the settings to export,
// the dashboard, a ready curl line, the demo applications and accounts.
#include "sandbox_banner.h"

#include "failure.h"
#include "sandbox/console_text.h"
#include "sandbox/hostile_values.h"

namespace cli {

using onlineupload::sandbox::ProxyLine;
using onlineupload::sandbox::Sandbox;
using onlineupload::sandbox::ShellQuoted;

Sandbox::Options SandboxSettings(const SandboxOptions& options) {
  Sandbox::Options settings;
  settings.httpPort = options.httpPort;
  settings.httpsPort = options.httpsPort;
  settings.dataDirectory = options.dataDirectory;
  settings.proxy = options.proxy;
  settings.proxyPort = options.proxyPort;
  settings.maxConnections = options.maxConnections;
  settings.idleTimeoutMs = options.idleTimeoutSeconds * 1000;
  if (!options.hostile.empty()) {
    const auto mode = onlineupload::sandbox::ParseHostileMode(options.hostile);
    if (!mode) throw Failure("unknown hostile variant in " + options.hostile, kExitUsage);
    settings.hostile = *mode;
  }
  return settings;
}

std::string CurlCommand(const Sandbox& sandbox) {
  std::string command = "curl --cacert " + ShellQuoted(sandbox.CaBundlePath()) + " ";
  const std::string setting = sandbox.ConnectToSetting();
  size_t start = 0;
  while (start < setting.size()) {
    size_t comma = setting.find(',', start);
    if (comma == std::string::npos) comma = setting.size();
    command += "--connect-to " + setting.substr(start, comma - start) + " ";
    start = comma + 1;
  }
  return command;
}

std::string SandboxBanner(const Sandbox& sandbox) {
  std::string text = "export ONLINEUPLOAD_CONNECT_TO=" + ShellQuoted(sandbox.ConnectToSetting()) +
                     "\nexport ONLINEUPLOAD_CA_BUNDLE=" + ShellQuoted(sandbox.CaBundlePath()) +
                     "\n# dashboard: " + sandbox.DashboardUrl() +
                     "\n# HTTPS on 127.0.0.1:" + std::to_string(sandbox.HttpsPort()) +
                     ", HTTP on 127.0.0.1:" + std::to_string(sandbox.HttpPort()) + ", data in " +
                     sandbox.DataDirectory() + "\n# curl: " + CurlCommand(sandbox) +
                     "https://graph.facebook.com/me\n";
  if (sandbox.ProxyPort() != 0) text += ProxyLine(sandbox.ProxyPort()) + "\n";
  for (const std::string& line : sandbox.DemoLines()) text += "# " + line + "\n";
  return text;
}

}  // namespace cli
