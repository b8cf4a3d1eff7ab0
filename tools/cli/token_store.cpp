// token_store.cpp - the refresh tokens the command keeps between runs, one per service, in
// $XDG_CONFIG_HOME/onlineupload/tokens.json (directory 0700, file 0600, replaced atomically under
// a lock).
#include "token_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "failure.h"
#include "private_file.h"
#include "store_lock.h"

namespace cli {
namespace {

constexpr int kFormatVersion = 1;
constexpr size_t kLargestStore = 1u << 20;  // a few hundred bytes a service: larger is not ours

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
  throw Failure("cannot find the home directory for the token store (set HOME or XDG_CONFIG_HOME)");
}

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Creates directory with mode 0700, or narrows an existing one of ours to 0700.
void EnsurePrivateDirectory(const std::string& directory) {
  const size_t slash = directory.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const std::string parent = directory.substr(0, slash);
    struct stat info {};
    if (stat(parent.c_str(), &info) != 0) EnsurePrivateDirectory(parent);
  }
  if (mkdir(directory.c_str(), 0700) == 0) return;
  if (errno != EEXIST) throw Failure(SystemError("cannot create", directory));
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw Failure(directory + " is not a directory");
  if ((info.st_mode & 0077) != 0 && info.st_uid == getuid() &&
      chmod(directory.c_str(), 0700) != 0) {
    throw Failure(SystemError("cannot restrict the permissions of", directory));
  }
}

void WriteAll(int fd, const std::string& text, const std::string& path) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure(SystemError("cannot write", path));
    written += static_cast<size_t>(n);
  }
}

void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string TokenStore::DefaultDirectory() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // XDG base directories must be absolute: a relative value is ignored.
  const std::string base =
      config != nullptr && config[0] == '/' ? std::string(config) : HomeDirectory() + "/.config";
  return base + "/onlineupload";
}

TokenStore::TokenStore(std::string directory)
    : directory(std::move(directory)), filePath(this->directory + "/tokens.json") {}

void TokenStore::Load() {
  tokens.clear();
  changes.clear();
  const FileDescriptor directoryFd = OpenPrivateDirectory(directory);
  if (directoryFd.Get() >= 0) tokens = ReadTokens(directoryFd);
  loaded = true;
}

TokenStore::Tokens TokenStore::ReadTokens(const FileDescriptor& directoryFd) const {
  const std::optional<std::string> text = ReadPrivateFile(directoryFd, filePath, kLargestStore);
  if (!text) return {};
  const std::string damaged = "the token store " + filePath + " is damaged (";
  const std::string advice = "); it is left as it is: repair it, or move it away and sign in again";
  if (text->size() > kLargestStore) throw Failure(damaged + "larger than 1 MiB" + advice);
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& error) {
    throw Failure(damaged + "not JSON: " + error.what() + advice);
  }
  if (!document.is_object() || !document.contains("tokens") || !document["tokens"].is_object())
    throw Failure(damaged + "no \"tokens\" object" + advice);
  Tokens read;
  for (const auto& [service, entry] : document["tokens"].items()) {
    if (!entry.is_object() || !entry.contains("refresh_token") ||
        !entry["refresh_token"].is_string()) {
      throw Failure(damaged + "the entry for " + service + " has no refresh_token text" + advice);
    }
    read[service] = entry["refresh_token"].get<std::string>();
  }
  return read;
}

std::optional<std::string> TokenStore::Find(const std::string& service) const {
  const auto found = tokens.find(service);
  if (found == tokens.end()) return std::nullopt;
  return found->second;
}

void TokenStore::Put(const std::string& service, const std::string& refreshToken) {
  tokens[service] = refreshToken;
  changes[service] = refreshToken;
}

bool TokenStore::Remove(const std::string& service) {
  changes[service] = std::nullopt;
  return tokens.erase(service) > 0;
}

void TokenStore::Save() {
  if (!loaded) throw Failure("the token store was not read before writing");
  EnsurePrivateDirectory(directory);
  const FileDescriptor directoryFd = OpenPrivateDirectory(directory);
  const StoreLock lock(directoryFd, directory + "/tokens.lock");
  Tokens saved = ReadTokens(directoryFd);
  for (const auto& [service, token] : changes) {
    if (token) {
      saved[service] = *token;
    } else {
      saved.erase(service);
    }
  }
  Write(saved);
  tokens = std::move(saved);
  changes.clear();
}

void TokenStore::Write(const Tokens& saved) const {
  nlohmann::json document = {{"version", kFormatVersion}, {"tokens", nlohmann::json::object()}};
  for (const auto& [service, token] : saved)
    document["tokens"][service] = {{"refresh_token", token}};
  const std::string text = document.dump(2) + "\n";

  std::string temporary = filePath + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) throw Failure(SystemError("cannot create a file in", directory));
  try {
    fchmod(fd, 0600);
    WriteAll(fd, text, temporary);
    if (fsync(fd) != 0) throw Failure(SystemError("cannot sync", temporary));
  } catch (...) {
    close(fd);
    unlink(temporary.c_str());
    throw;
  }
  close(fd);
  if (rename(temporary.c_str(), filePath.c_str()) != 0) {
    const std::string message = SystemError("cannot replace", filePath);
    unlink(temporary.c_str());
    throw Failure(message);
  }
  SyncDirectory(directory);
}

}  // namespace cli
