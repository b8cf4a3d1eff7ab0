// operations.cpp - the uploader operations the sub-commands and the demo share, each read the way
// its service reports (results, flags, statuses and fixed answers differ by service).
#include "operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cancel_signal.h"
#include "failure.h"
#include "refusal_text.h"
#include "service_probe.h"
#include "status_text.h"

namespace cli {
namespace {

constexpr size_t kCategoryCapacity = 4096;

std::string Title(UploaderHandle& uploader) { return uploader.Service().title; }

std::string ReadCategoryText(UploaderHandle& uploader, uint32_t index, bool name) {
  WideText buffer(kCategoryCapacity + 1, OU_WCHAR(0));  // the copy may fill all 4096
  const OU_STATUS status = name ? uploader->GetCategoryName(index, buffer.data())
                                : uploader->GetCategoryId(index, buffer.data());
  if (status != 0) return "";
  return ToUtf8(buffer.c_str());
}

std::string ResponseStart(const std::string& response) {
  std::string start = response.substr(0, 200);
  for (char& c : start) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return start.empty() ? "(empty)" : start + (response.size() > 200 ? "..." : "");
}

// A flag, or a status that stands for any failed call, says only that the list did not load.
std::string WhyNoCategories(const ServiceInfo& service, OU_STATUS result) {
  const std::string status =
      service.categories == CategoryResult::kStatus ? DescribeStatus(result) + ": " : "";
  if (service.categoryAddress == nullptr) return status + "the service gave no list";
  const ProbeResult probe = ProbeAddress(service.categoryAddress);
  if (probe.answered && probe.httpStatus / 100 == 2)
    return status + "its answer holds no list that could be read (" + probe.account + ")";
  return status + probe.account;
}

// The library's flag says only that the service did not take the video: the playlist's feed
// tells whether the service answers and whether the playlist exists.
std::string WhyNotAdded(const ServiceInfo& service, const std::string& playlistId) {
  if (service.playlistAddress == nullptr)
    return std::string(service.title) +
           " refused it (is the video's id right, and the playlist the account's?)";
  const ProbeResult probe =
      ProbeAddress(service.playlistAddress + EncodeSegment(playlistId) + "?v=2");
  if (!probe.answered) return probe.account;
  if (probe.httpStatus == 404) return "there is no such playlist (" + probe.account + ")";
  if (probe.httpStatus / 100 == 2)
    return "the playlist exists, but " + std::string(service.title) +
           " refused the video (is its id right?)";
  return probe.account;
}

}  // namespace

UploadLimits ReadLimits(UploaderHandle& uploader) {
  double maxBytes = 0;
  double maxSeconds = 0;
  if (uploader->GetUploadLimits(&maxBytes, &maxSeconds) != 1)
    throw Failure(Title(uploader) + " did not tell the account's upload limits");
  UploadLimits limits;
  if (maxBytes > 0) limits.maxBytes = maxBytes;  // 0.0: the service has no such value
  if (maxSeconds > 0) limits.maxSeconds = maxSeconds;
  return limits;
}

std::optional<std::vector<Category>> ReadCategories(UploaderHandle& uploader) {
  const ServiceInfo& service = uploader.Service();
  if (service.categories == CategoryResult::kNone) return std::nullopt;
  const OU_STATUS result = uploader->LoadCategories();
  const bool loaded = service.categories == CategoryResult::kFlag ? result == 1 : result == 0;
  if (!loaded) {
    throw Failure("the " + Title(uploader) +
                  " categories could not be loaded: " + WhyNoCategories(service, result));
  }
  std::vector<Category> categories;
  const int32_t count = uploader->GetCategoryCount();
  for (int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<uint32_t>(i);
    categories.push_back(
        {ReadCategoryText(uploader, index, false), ReadCategoryText(uploader, index, true)});
  }
  return categories;
}

void CheckReadableFile(const std::string& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0)
    throw Failure("cannot upload " + file + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw Failure("cannot upload " + file + ": not a regular file");
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw Failure("cannot upload " + file + ": " + std::strerror(errno));
  close(fd);
}

std::string VideoIdFromPage(const std::string& pageUrl) {
  const size_t v = pageUrl.find("v=");
  if (v != std::string::npos && v > 0 && (pageUrl[v - 1] == '?' || pageUrl[v - 1] == '&'))
    return pageUrl.substr(v + 2, pageUrl.find('&', v) - (v + 2));
  // The last path segment; a Page video's address ends in "/VIDEO_ID/".
  const std::string path = pageUrl.ends_with('/') ? pageUrl.substr(0, pageUrl.size() - 1) : pageUrl;
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(slash + 1);
}

UploadOutcome PerformUpload(UploaderHandle& uploader, ConsoleProgress& progress,
                            const std::string& file, const VideoDetails& details) {
  const ServiceInfo& service = uploader.Service();
  const char* privacy = PrivacyValue(service, details.privacy);
  if (privacy == nullptr) {
    throw Failure(Title(uploader) + " does not offer the privacy \"" + details.privacy + "\"",
                  kExitUsage);
  }
  if (CancelRequested()) throw Failure("cancelled before the upload began", kExitCancelled);
  progress.SetLabel(service.name);
  if (uploader->Upload(ToWide(details.title).c_str(), ToWide(details.description).c_str(),
                       ToWide(details.tags).c_str(), ToWide(details.category).c_str(),
                       ToWide(privacy).c_str(), ToWide(file).c_str()) != 1) {
    throw Failure(Title(uploader) + " did not start the upload: " + service.uploadRefusal);
  }
  const OU_STATUS status = uploader->WaitForUpload();
  progress.Finish();
  if (status == E_UPLOAD_CANCELLED || (status != 0 && CancelRequested()))
    throw Failure("upload cancelled; nothing was published", kExitCancelled);
  UploadOutcome outcome;
  outcome.httpStatus = uploader->GetUploadHttpStatus();
  outcome.response = ReadResponse(*uploader);
  const std::string http =
      outcome.httpStatus < 0 ? "" : " (HTTP " + std::to_string(outcome.httpStatus) + ")";
  if (status != 0) {
    const std::string said = RefusalText(outcome.response);
    throw Failure("the upload to " + Title(uploader) + " failed: " + DescribeStatus(status) + http +
                  (said.empty() ? "" : "; " + Title(uploader) + " said: " + said));
  }
  // Some services leave the buffer untouched when there is no address.
  outcome.pageUrl = ToUtf8(ReadWholeText([&](OU_WCHAR* buffer) { uploader->GetVideoUrl(buffer); }));
  if (outcome.pageUrl.empty()) {
    throw Failure(
        "the file reached " + Title(uploader) + http +
        " but no video page was named; the service answered: " + ResponseStart(outcome.response));
  }
  outcome.videoId = VideoIdFromPage(outcome.pageUrl);
  return outcome;
}

std::string CreatePlaylist(UploaderHandle& uploader, const std::string& title,
                           const std::string& description) {
  if (!uploader.Service().hasPlaylists)
    throw Failure(Title(uploader) + " has no playlists", kExitUsage);
  const OU_WCHAR* id = nullptr;
  const OU_FLAG made =
      uploader->CreatePlaylist(ToWide(title).c_str(), ToWide(description).c_str(), &id);
  const std::string playlistId = ToUtf8(id);
  if (made != 1 || playlistId.empty())
    throw Failure("the " + Title(uploader) + " playlist \"" + title + "\" could not be created");
  return playlistId;
}

void AddToPlaylist(UploaderHandle& uploader, const std::string& playlistId,
                   const std::string& videoId) {
  if (!uploader.Service().hasPlaylists)
    throw Failure(Title(uploader) + " has no playlists", kExitUsage);
  if (uploader->AddToPlaylist(ToWide(videoId).c_str(), ToWide(playlistId).c_str()) != 1) {
    throw Failure("video " + videoId + " could not be added to the " + Title(uploader) +
                  " playlist " + playlistId + ": " + WhyNotAdded(uploader.Service(), playlistId));
  }
}

Profile ReadProfile(UploaderHandle& uploader) {
  if (!uploader.Service().hasProfile)
    throw Failure(Title(uploader) + " does not tell the account's name", kExitUsage);
  Profile profile;
  OU_FLAG haveName = 0;
  OU_FLAG haveDisplay = 0;
  profile.userName =
      ToUtf8(ReadWholeText([&](OU_WCHAR* buffer) { haveName = uploader->GetUserName(buffer); }));
  profile.displayName = ToUtf8(
      ReadWholeText([&](OU_WCHAR* buffer) { haveDisplay = uploader->GetDisplayName(buffer); }));
  if (haveName != 1) profile.userName.clear();
  if (haveDisplay != 1) profile.displayName.clear();
  // The lifetime query empties the uploader's category list, so it comes last.
  const WideText token = ReadWholeText([&](OU_WCHAR* buffer) { uploader->GetAccessToken(buffer); });
  profile.tokenLifetime = uploader->GetTokenLifetime(token.c_str());
  return profile;
}

}  // namespace cli
