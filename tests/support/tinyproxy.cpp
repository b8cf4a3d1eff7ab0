// tinyproxy.cpp - a real HTTP proxy for tests, started on a loopback port.
#include "support/tinyproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace onlineupload::testing {
namespace {

// A loopback port that was free a moment ago.
uint16_t FreeLoopbackPort() {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  uint16_t port = 0;
  if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(socket);
  return port;
}

bool Accepts(uint16_t port) {
  int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (socket < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  bool connected = connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(socket);
  return connected;
}

}  // namespace

std::string Tinyproxy::Program() {
  for (const char* candidate :
       {"/usr/bin/tinyproxy", "/usr/sbin/tinyproxy", "/usr/local/bin/tinyproxy"}) {
    if (access(candidate, X_OK) == 0) return candidate;
  }
  return "";
}

Tinyproxy::Tinyproxy(uint16_t connectPort) {
  const std::string program = Program();
  const uint16_t listenPort = FreeLoopbackPort();
  if (program.empty() || listenPort == 0) return;
  const std::string config = directory.WriteFile(
      "tinyproxy.conf", "Port " + std::to_string(listenPort) +
                            "\nListen 127.0.0.1\nTimeout 30\nMaxClients 16\nAllow 127.0.0.1\n"
                            "LogLevel Info\nLogFile \"" +
                            directory.Path() +
                            "/tinyproxy.log\"\n"
                            "PidFile \"" +
                            directory.Path() +
                            "/tinyproxy.pid\"\n"
                            "ConnectPort " +
                            std::to_string(connectPort) + "\n");
  // -d keeps it in the foreground, so it stays this process's child and is ended by its pid.
  std::string arguments[] = {program, "-d", "-c", config};
  char* argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(),
                  arguments[3].data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (directory.Path() + "/stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid = -1;
    return;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (Accepts(listenPort)) {
      port = listenPort;
      return;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Tinyproxy::~Tinyproxy() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::string Tinyproxy::Address() const { return "http://127.0.0.1:" + std::to_string(port); }

std::string Tinyproxy::Log() const {
  std::ifstream file(directory.Path() + "/tinyproxy.log");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace onlineupload::testing
