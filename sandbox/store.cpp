// store.cpp - the sandbox's state: accounts, issued codes and tokens, published videos and their
// files (thread-safe).
#include "sandbox/store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sandbox/multipart.h"
#include "sandbox/web_text.h"

namespace onlineupload::sandbox {
namespace {

namespace fs = std::filesystem;

// Bytes from OpenSSL's generator mapped onto alphabet (whose size divides 256 evenly or nearly).
std::string RandomText(size_t length, std::string_view alphabet) {
  std::string bytes(length, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(length));
  for (char& c : bytes) c = alphabet[static_cast<unsigned char>(c) % alphabet.size()];
  return bytes;
}

constexpr std::string_view kUrlSafe =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

bool SameService(std::string_view wanted, std::string_view service) {
  return wanted.empty() || wanted == service;
}

// An id that could not name a file (a hostile one: "/", "..", 64 KiB) is named by its hash.
std::string FileNameOf(const std::string& id) {
  const bool plain = !id.empty() && id.size() <= 128 && id != "." && id != ".." &&
                     std::all_of(id.begin(), id.end(),
                                 [](char c) { return kUrlSafe.find(c) != std::string_view::npos; });
  if (plain) return id;
  uint64_t hash = 14695981039346656037ull;  // FNV-1a, stable from run to run
  for (char c : id) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  char name[24];
  std::snprintf(name, sizeof name, "id-%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::string VideoStem(const std::string& directory, const StoredVideo& video) {
  return directory + "/videos/" + video.service + "/" + FileNameOf(video.id);
}

// The metadata file: one "key=percent-encoded value" per line.
std::string FormatMetadata(const StoredVideo& video) {
  std::ostringstream out;
  const auto line = [&](std::string_view key, std::string_view value) {
    out << key << '=' << PercentEncode(value) << '\n';
  };
  line("service", video.service);
  line("id", video.id);
  line("account", video.accountId);
  line("title", video.title);
  line("description", video.description);
  line("fileName", video.fileName);
  line("contentType", video.contentType);
  line("size", std::to_string(video.size));
  line("publishedAt", std::to_string(video.publishedAt));
  for (const auto& [key, value] : video.metadata) line("meta." + key, value);
  return out.str();
}

std::optional<StoredVideo> ParseMetadata(std::istream& in) {
  StoredVideo video;
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::string key = line.substr(0, equals);
    const auto value = PercentDecode(std::string_view(line).substr(equals + 1), false);
    if (!value) return std::nullopt;
    if (key == "service")
      video.service = *value;
    else if (key == "id")
      video.id = *value;
    else if (key == "account")
      video.accountId = *value;
    else if (key == "title")
      video.title = *value;
    else if (key == "description")
      video.description = *value;
    else if (key == "fileName")
      video.fileName = *value;
    else if (key == "contentType")
      video.contentType = *value;
    else if (key == "size")
      video.size = std::stoull(*value);
    else if (key == "publishedAt")
      video.publishedAt = std::stoll(*value);
    else if (key.starts_with("meta."))
      video.metadata[key.substr(5)] = *value;
  }
  if (video.service.empty() || video.id.empty()) return std::nullopt;
  return video;
}

}  // namespace

const char* GrantStateName(GrantState state) {
  switch (state) {
    case GrantState::kValid:
      return "valid";
    case GrantState::kUnknown:
      return "unknown";
    case GrantState::kExpired:
      return "expired";
    case GrantState::kUsed:
      return "used";
    case GrantState::kRevoked:
      return "revoked";
  }
  return "unknown";
}

SandboxStore::SandboxStore(std::string directory) : directory(std::move(directory)) {
  LoadVideos();
}

std::chrono::system_clock::time_point SandboxStore::Now() const {
  std::lock_guard<std::mutex> lock(mutex);
  return std::chrono::system_clock::now() + clockOffset;
}

void SandboxStore::AdvanceClock(std::chrono::seconds by) {
  std::lock_guard<std::mutex> lock(mutex);
  clockOffset += by;
}

void SandboxStore::AddAccount(const Account& account) {
  std::lock_guard<std::mutex> lock(mutex);
  for (Account& known : accounts) {
    if (known.service == account.service && known.id == account.id) {
      known = account;
      return;
    }
  }
  accounts.push_back(account);
}

std::optional<Account> SandboxStore::FindAccount(std::string_view service,
                                                 std::string_view idOrName) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Account& account : accounts) {
    if (account.service == service && (account.id == idOrName || account.name == idOrName))
      return account;
  }
  return std::nullopt;
}

std::optional<Account> SandboxStore::FirstAccount(std::string_view service) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const Account& account : accounts) {
    if (account.service == service) return account;
  }
  return std::nullopt;
}

std::vector<Account> SandboxStore::Accounts(std::string_view service) const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Account> found;
  for (const Account& account : accounts) {
    if (SameService(service, account.service)) found.push_back(account);
  }
  return found;
}

Grant SandboxStore::Issue(Grant grant, std::chrono::seconds lifetime, size_t valueLength) {
  if (grant.value.empty()) grant.value = RandomText(valueLength, kUrlSafe);
  grant.value = hostile.Apply(grant.service + "." + grant.kind, std::move(grant.value));
  std::lock_guard<std::mutex> lock(mutex);
  grant.issued = std::chrono::system_clock::now() + clockOffset;
  grant.expires =
      lifetime.count() == 0 ? std::chrono::system_clock::time_point() : grant.issued + lifetime;
  grant.used = false;
  grants.push_back(grant);
  return grant;
}

GrantState SandboxStore::StateOf(const Grant& grant) const {
  if (grant.revoked) return GrantState::kRevoked;
  if (grant.used) return GrantState::kUsed;
  const auto now = std::chrono::system_clock::now() + clockOffset;
  if (grant.expires != std::chrono::system_clock::time_point() && now >= grant.expires)
    return GrantState::kExpired;
  return GrantState::kValid;
}

Grant* SandboxStore::FindGrant(std::string_view service, std::string_view kind,
                               std::string_view value) {
  for (Grant& grant : grants) {
    if (grant.service == service && grant.kind == kind && grant.value == value) return &grant;
  }
  return nullptr;
}

GrantState SandboxStore::Check(std::string_view service, std::string_view kind,
                               std::string_view value, Grant* grant) const {
  std::lock_guard<std::mutex> lock(mutex);
  const Grant* found = const_cast<SandboxStore*>(this)->FindGrant(service, kind, value);
  if (found == nullptr) return GrantState::kUnknown;
  if (grant != nullptr) *grant = *found;
  return StateOf(*found);
}

GrantState SandboxStore::Redeem(std::string_view service, std::string_view kind,
                                std::string_view value, Grant* grant) {
  std::lock_guard<std::mutex> lock(mutex);
  Grant* found = FindGrant(service, kind, value);
  if (found == nullptr) return GrantState::kUnknown;
  if (grant != nullptr) *grant = *found;
  const GrantState state = StateOf(*found);
  if (state == GrantState::kValid) found->used = true;
  return state;
}

bool SandboxStore::Expire(std::string_view value) {
  std::lock_guard<std::mutex> lock(mutex);
  bool found = false;
  for (Grant& grant : grants) {
    if (grant.value == value) {
      grant.expires = std::chrono::system_clock::now() + clockOffset - std::chrono::seconds(1);
      found = true;
    }
  }
  return found;
}

bool SandboxStore::Revoke(std::string_view value) {
  std::lock_guard<std::mutex> lock(mutex);
  bool found = false;
  for (Grant& grant : grants) {
    if (grant.value == value) grant.revoked = found = true;
  }
  return found;
}

std::vector<Grant> SandboxStore::Grants(std::string_view service) const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<Grant> found;
  for (const Grant& grant : grants) {
    if (SameService(service, grant.service)) found.push_back(grant);
  }
  return found;
}

std::string SandboxStore::NewNumericId(size_t digits) {
  for (;;) {
    std::string id =
        RandomText(1, "123456789") + RandomText(digits > 0 ? digits - 1 : 0, "0123456789");
    if (ReserveVideoId(id)) return id;
  }
}

bool SandboxStore::ReserveVideoId(std::string_view id) {
  std::lock_guard<std::mutex> lock(mutex);
  const bool taken =
      std::any_of(videos.begin(), videos.end(), [&](const StoredVideo& v) { return v.id == id; });
  return !taken && reservedIds.emplace(id).second;
}

std::optional<StoredVideo> SandboxStore::AddVideo(StoredVideo video, std::string_view content) {
  return AddVideoWith(std::move(video), content.size(), [&](const std::string& path) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(file.flush());
  });
}

std::optional<StoredVideo> SandboxStore::AddVideo(StoredVideo video, const MultipartPart& file) {
  return AddVideoWith(std::move(video), file.Size(),
                      [&](const std::string& path) { return file.CopyContentTo(path); });
}

std::optional<StoredVideo> SandboxStore::AddVideoFromFile(StoredVideo video,
                                                          const std::string& path) {
  std::error_code error;
  const uint64_t size = fs::file_size(path, error);
  if (error) return std::nullopt;
  return AddVideoWith(std::move(video), size, [&](const std::string& target) {
    std::error_code copyError;
    fs::copy_file(path, target, fs::copy_options::overwrite_existing, copyError);
    return !copyError;
  });
}

std::optional<StoredVideo> SandboxStore::AddVideoWith(
    StoredVideo video, uint64_t size, const std::function<bool(const std::string&)>& writeContent) {
  std::error_code error;
  fs::create_directories(directory + "/videos/" + video.service, error);
  video.filePath = VideoStem(directory, video) + ".bin";
  video.size = size;
  if (!writeContent(video.filePath)) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex);
  video.publishedAt = std::chrono::duration_cast<std::chrono::seconds>(
                          (std::chrono::system_clock::now() + clockOffset).time_since_epoch())
                          .count();
  if (!SaveVideoMetadata(video)) return std::nullopt;
  videos.push_back(video);
  return video;
}

bool SandboxStore::SaveVideoMetadata(const StoredVideo& video) const {
  const std::string path = VideoStem(directory, video) + ".meta";
  const std::string temporary = path + ".new";
  {
    std::ofstream file(temporary, std::ios::trunc);
    file << FormatMetadata(video);
    if (!file) return false;
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  return !error;
}

std::optional<StoredVideo> SandboxStore::FindVideo(std::string_view service,
                                                   std::string_view id) const {
  std::lock_guard<std::mutex> lock(mutex);
  for (const StoredVideo& video : videos) {
    if (video.service == service && video.id == id) return video;
  }
  return std::nullopt;
}

std::vector<StoredVideo> SandboxStore::Videos(std::string_view service) const {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<StoredVideo> found;
  for (const StoredVideo& video : videos) {
    if (SameService(service, video.service)) found.push_back(video);
  }
  return found;
}

bool SandboxStore::UpdateVideo(std::string_view service, std::string_view id,
                               const std::function<void(StoredVideo&)>& change) {
  std::lock_guard<std::mutex> lock(mutex);
  for (StoredVideo& video : videos) {
    if (video.service == service && video.id == id) {
      change(video);
      return SaveVideoMetadata(video);
    }
  }
  return false;
}

void SandboxStore::LoadVideos() {
  std::error_code error;
  const fs::path root = directory + "/videos";
  if (!fs::is_directory(root, error)) return;
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.path().extension() != ".meta") continue;
    std::ifstream file(entry.path());
    std::optional<StoredVideo> video;
    try {
      video = ParseMetadata(file);
    } catch (const std::exception&) {  // a damaged number: skip the file
    }
    if (!video) continue;
    video->filePath = VideoStem(directory, *video) + ".bin";
    videos.push_back(*video);
  }
  std::sort(videos.begin(), videos.end(), [](const StoredVideo& a, const StoredVideo& b) {
    return a.publishedAt < b.publishedAt;
  });
}

}  // namespace onlineupload::sandbox
