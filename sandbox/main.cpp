// main.cpp - onlineupload-sandbox: runs the service emulator until SIGINT or SIGTERM and prints
// what a shell needs to point the library at it.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>

#include "sandbox/console_text.h"
#include "sandbox/cut_option.h"
#include "sandbox/sandbox.h"

namespace {

using onlineupload::sandbox::ProxyLine;
using onlineupload::sandbox::Request;
using onlineupload::sandbox::RequestLogLine;
using onlineupload::sandbox::Sandbox;
using onlineupload::sandbox::ShellQuoted;

void PrintUsage() {
  std::cout
      << "usage: onlineupload-sandbox [--http-port N] [--https-port N] [--proxy-port N]\n"
         "                            [--data-dir DIR] [--hostile all|VARIANT,...]\n"
         "                            [--max-connections N] [--idle-timeout SECONDS]\n"
         "                            [--cut-upload PATH:BYTES]\n"
         "  Emulates the video services on loopback. Without --data-dir the uploaded files live\n"
         "  in a temporary directory that is removed when the sandbox stops. --proxy-port adds an\n"
         "  HTTP proxy (0: any free port) through which proxy-aware clients reach the emulated\n"
         "  hosts by their real names. --hostile hands out tokens, codes, ids and names with\n"
         "  hostile content (line breaks with a fake header line, quotes, / ? # .., %, a zero\n"
         "  byte, 64 KiB), each value one of the variants given: crlf-header, lf-header,\n"
         "  cr-header, quotes, path-segments, query-fragment, percent, nul, huge.\n"
         "  --max-connections (default 256, 0: no cap) is how many connections each listener\n"
         "  serves at once; more wait their turn. --idle-timeout (default 60, 0: never) closes a\n"
         "  connection that sends nothing and takes nothing of an answer for that many seconds.\n"
         "  --cut-upload drops the connection of the first request whose path starts with PATH\n"
         "  after BYTES bytes of its body (an upload session keeps them), to show a resumed\n"
         "  upload.\n";
}

// A whole number from 0 to limit; nullopt for anything else.
std::optional<unsigned long> ParseCount(const char* text, unsigned long limit) {
  char* end = nullptr;
  errno = 0;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0' || text[0] == '-' || errno != 0 || value > limit)
    return std::nullopt;
  return value;
}

std::optional<uint16_t> ParsePort(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// Fills options from argv; false (after a message) on anything it does not understand.
bool ParseArguments(int argc, char** argv, Sandbox::Options& options,
                    std::optional<onlineupload::sandbox::CutOption>& cut, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      help = true;
      return true;
    }
    if (i + 1 >= argc) {
      std::cerr << "onlineupload-sandbox: " << argument << " needs a value (or is unknown)\n";
      return false;
    }
    const char* value = argv[++i];
    if (argument == "--data-dir") {
      options.dataDirectory = value;
      continue;
    }
    if (argument == "--cut-upload") {
      cut = onlineupload::sandbox::ParseCutOption(value);
      if (!cut) {
        std::cerr << "onlineupload-sandbox: --cut-upload wants /PATH:BYTES, not " << value << "\n";
        return false;
      }
      continue;
    }
    if (argument == "--hostile") {
      const auto mode = onlineupload::sandbox::ParseHostileMode(value);
      if (!mode) {
        std::cerr << "onlineupload-sandbox: unknown hostile variant in " << value << "\n";
        return false;
      }
      options.hostile = *mode;
      continue;
    }
    if (argument == "--max-connections" || argument == "--idle-timeout") {
      const bool seconds = argument == "--idle-timeout";
      const auto count = ParseCount(value, seconds ? 86400 : 1000000);
      if (!count) {
        std::cerr << "onlineupload-sandbox: bad option " << argument << " " << value << "\n";
        return false;
      }
      if (seconds) {
        options.idleTimeoutMs = static_cast<uint32_t>(*count * 1000);
      } else {
        options.maxConnections = static_cast<unsigned>(*count);
      }
      continue;
    }
    const auto port = ParsePort(value);
    if (!port ||
        (argument != "--http-port" && argument != "--https-port" && argument != "--proxy-port")) {
      std::cerr << "onlineupload-sandbox: bad option " << argument << " " << value << "\n";
      return false;
    }
    if (argument == "--proxy-port") {
      options.proxy = true;
      options.proxyPort = *port;
      continue;
    }
    (argument == "--http-port" ? options.httpPort : options.httpsPort) = *port;
  }
  return true;
}

void PrintBanner(const Sandbox& sandbox) {
  std::cout << "export ONLINEUPLOAD_CONNECT_TO=" << ShellQuoted(sandbox.ConnectToSetting()) << "\n"
            << "export ONLINEUPLOAD_CA_BUNDLE=" << ShellQuoted(sandbox.CaBundlePath()) << "\n"
            << "# dashboard: " << sandbox.DashboardUrl() << "\n"
            << "# HTTPS on 127.0.0.1:" << sandbox.HttpsPort()
            << ", HTTP on 127.0.0.1:" << sandbox.HttpPort() << ", data in "
            << sandbox.DataDirectory() << "\n";
  if (sandbox.ProxyPort() != 0) std::cout << ProxyLine(sandbox.ProxyPort()) << "\n";
  for (const std::string& line : sandbox.DemoLines()) std::cout << "# " << line << "\n";
  std::cout << "# stop with Ctrl-C" << std::endl;
}

void LogRequest(const Request& request, int status) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  std::cerr << RequestLogLine(request, status) << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  Sandbox::Options options;
  std::optional<onlineupload::sandbox::CutOption> cut;
  bool help = false;
  if (!ParseArguments(argc, argv, options, cut, help)) return 2;
  if (help) {
    PrintUsage();
    return 0;
  }
  // Blocked here so that every server thread inherits the mask and only sigwait sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  Sandbox sandbox(options);
  sandbox.SetReporter(LogRequest);
  if (!sandbox.Start()) {
    std::cerr << "onlineupload-sandbox: cannot start (ports in use, or the data directory is not "
                 "writable)\n";
    return 1;
  }
  if (cut) sandbox.InjectFault("", cut->pathPrefix, onlineupload::sandbox::CutFault(*cut));
  PrintBanner(sandbox);
  int received = 0;
  sigwait(&stopSignals, &received);
  std::cerr << "onlineupload-sandbox: stopping (" << strsignal(received) << ")" << std::endl;
  sandbox.Stop();
  return 0;
}
