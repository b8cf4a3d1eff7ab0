// token_store.h - the refresh tokens the command keeps between runs, one per service, in
// $XDG_CONFIG_HOME/onlineupload/tokens.json (directory 0700, file 0600, replaced atomically).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace cli {

class TokenStore {
 public:
  // The store in the user's configuration directory.
  static std::string DefaultDirectory();
  explicit TokenStore(std::string directory = DefaultDirectory());

  const std::string& FilePath() const { return filePath; }

  // Reads the file; a missing file is an empty store. Throws Failure for a file that cannot be
  // read or is damaged, so that nothing overwrites it.
  void Load();
  std::optional<std::string> Find(const std::string& service) const;
  void Put(const std::string& service, const std::string& refreshToken);
  bool Remove(const std::string& service);  // false when nothing was stored
  // Writes a new file beside the old one, syncs it and renames it over the old one.
  void Save() const;

 private:
  std::string directory;
  std::string filePath;
  std::map<std::string, std::string> tokens;
  bool loaded = false;
};

}  // namespace cli
