// store.h - the sandbox's state: accounts, issued codes and tokens, published videos and their
// files (thread-safe).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sandbox/hostile_values.h"

namespace onlineupload::sandbox {

struct MultipartPart;

struct Account {
  std::string service;  // the emulated service's name, e.g. "facebook"
  std::string id;       // the service's user id
  std::string name;     // what the consent page shows and what FollowConsent may name
  uint64_t uploadSizeLimit = 1073741824;          // bytes
  uint32_t uploadLengthLimit = 1200;              // seconds
  std::map<std::string, std::string> properties;  // service-specific extras
};

// An issued code or token.
struct Grant {
  std::string service;
  std::string kind;   // e.g. "code", "access_token", "refresh_token"
  std::string value;  // generated when empty at Issue
  std::string accountId;
  std::string clientId;
  std::string redirectUri;
  std::string scope;
  std::chrono::system_clock::time_point issued;
  std::chrono::system_clock::time_point expires;  // the epoch: never
  bool used = false;                              // single-use grants after Redeem
  bool revoked = false;
  std::map<std::string, std::string> extra;
};

enum class GrantState { kValid, kUnknown, kExpired, kUsed, kRevoked };

struct StoredVideo {
  std::string service;
  std::string id;
  std::string accountId;
  std::string title;  // as received (UTF-8 for the services that send it so)
  std::string description;
  std::string fileName;  // the file name the upload carried
  std::string contentType;
  std::string filePath;  // where the sandbox keeps the bytes
  uint64_t size = 0;
  int64_t publishedAt = 0;                      // seconds since 1970
  std::map<std::string, std::string> metadata;  // tags, category, privacy, ...
};

class SandboxStore {
 public:
  // Keeps files under directory/videos and takes up the videos kept there earlier.
  explicit SandboxStore(std::string directory);
  const std::string& Directory() const { return directory; }

  // The wall clock moved forward by AdvanceClock, so tests can let grants expire.
  std::chrono::system_clock::time_point Now() const;
  void AdvanceClock(std::chrono::seconds by);

  void AddAccount(const Account& account);  // replaces one with the same service and id
  std::optional<Account> FindAccount(std::string_view service, std::string_view idOrName) const;
  std::optional<Account> FirstAccount(std::string_view service) const;
  std::vector<Account> Accounts(std::string_view service = {}) const;

  // The hostile mode (off unless set): which values the services hand out with hostile content.
  HostileValues& Hostile() { return hostile; }
  const HostileValues& Hostile() const { return hostile; }

  // Stores grant, valid for lifetime from now (zero: forever); a random URL-safe value of
  // valueLength characters is given when grant.value is empty (in the hostile mode the value
  // then carries hostile content when its kind is one the mode changes).
  Grant Issue(Grant grant, std::chrono::seconds lifetime, size_t valueLength = 40);
  // The state of a grant of that service, kind and value; *grant receives it when known.
  GrantState Check(std::string_view service, std::string_view kind, std::string_view value,
                   Grant* grant = nullptr) const;
  // Check, and a valid grant is used up.
  GrantState Redeem(std::string_view service, std::string_view kind, std::string_view value,
                    Grant* grant = nullptr);
  bool Expire(std::string_view value);  // a grant of any service or kind; false when unknown
  bool Revoke(std::string_view value);
  std::vector<Grant> Grants(std::string_view service = {}) const;

  // A new number of digits decimal digits, not starting with 0, unused as a video id and
  // reserved like ReserveVideoId.
  std::string NewNumericId(size_t digits);
  // Claims id for a video about to be added; false when a video has it or it was claimed before,
  // so two uploads finishing at once never share an id (or a file).
  bool ReserveVideoId(std::string_view id);
  // Writes content into the store and records the video with its size, path and time.
  std::optional<StoredVideo> AddVideo(StoredVideo video, std::string_view content);
  // The same with the content of an uploaded part, wherever the part keeps it.
  std::optional<StoredVideo> AddVideo(StoredVideo video, const MultipartPart& file);
  // The same with the whole content of the file at path (copied, the file stays).
  std::optional<StoredVideo> AddVideoFromFile(StoredVideo video, const std::string& path);
  std::optional<StoredVideo> FindVideo(std::string_view service, std::string_view id) const;
  std::vector<StoredVideo> Videos(std::string_view service = {}) const;  // in publishing order
  bool UpdateVideo(std::string_view service, std::string_view id,
                   const std::function<void(StoredVideo&)>& change);

 private:
  void LoadVideos();
  // Records video once writeContent has put its bytes at its file path.
  std::optional<StoredVideo> AddVideoWith(
      StoredVideo video, uint64_t size,
      const std::function<bool(const std::string&)>& writeContent);
  bool SaveVideoMetadata(const StoredVideo& video) const;  // with mutex held
  GrantState StateOf(const Grant& grant) const;            // with mutex held
  Grant* FindGrant(std::string_view service, std::string_view kind, std::string_view value);

  const std::string directory;
  mutable std::mutex mutex;
  std::chrono::seconds clockOffset{0};
  std::vector<Account> accounts;
  std::vector<Grant> grants;
  std::vector<StoredVideo> videos;
  std::set<std::string, std::less<>> reservedIds;
  HostileValues hostile;
};

const char* GrantStateName(GrantState state);

}  // namespace onlineupload::sandbox
