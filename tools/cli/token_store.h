// token_store.h - the refresh tokens the command keeps between runs, one per service, in
// $XDG_CONFIG_HOME/onlineupload/tokens.json (directory 0700, file 0600, replaced atomically under
// a lock).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace cli {

class FileDescriptor;

class TokenStore {
 public:
  // The store in the user's configuration directory.
  static std::string DefaultDirectory();
  explicit TokenStore(std::string directory = DefaultDirectory());

  const std::string& FilePath() const { return filePath; }

  // Reads the file; a missing file is an empty store. Throws Failure for a file that cannot be
  // read or is damaged, so that nothing overwrites it, and for a file or directory that is not
  // the user's own or that others may write.
  void Load();
  std::optional<std::string> Find(const std::string& service) const;
  void Put(const std::string& service, const std::string& refreshToken);
  bool Remove(const std::string& service);  // false when nothing was stored
  // Under the store's lock: reads the file again (another command may have saved since Load),
  // applies this store's puts and removals to it, writes a new file beside the old one, syncs it
  // and renames it over the old one.
  void Save();

 private:
  using Tokens = std::map<std::string, std::string>;
  Tokens ReadTokens(const FileDescriptor& directoryFd) const;
  void Write(const Tokens& saved) const;

  std::string directory;
  std::string filePath;
  Tokens tokens;
  std::map<std::string, std::optional<std::string>> changes;  // nullopt: removed
  bool loaded = false;
};

}  // namespace cli
