// operations.h - the uploader operations the sub-commands and the demo share, each read the way
// its service reports (results, flags, statuses and fixed answers differ by service).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console_progress.h"
#include "uploader_handle.h"

namespace cli {

struct UploadLimits {
  std::optional<double> maxBytes;  // absent: the service sets no such limit
  std::optional<double> maxSeconds;
};
// Throws Failure when the service cannot say.
UploadLimits ReadLimits(UploaderHandle& uploader);

struct Category {
  std::string id;
  std::string name;
};
// nullopt: the service has no categories. Throws Failure when the list cannot be loaded.
std::optional<std::vector<Category>> ReadCategories(UploaderHandle& uploader);

struct VideoDetails {
  std::string title;
  std::string description;
  std::string tags;
  std::string category;
  std::string privacy = "private";  // public, private or unlisted
};

struct UploadOutcome {
  std::string pageUrl;
  std::string videoId;
  int32_t httpStatus = -1;
  std::string response;
};
// Starts the upload, waits for it with progress on the sink, reads the page address. Throws
// Failure (exit 130 when cancelled).
UploadOutcome PerformUpload(UploaderHandle& uploader, ConsoleProgress& progress,
                            const std::string& file, const VideoDetails& details);

// The id a page address names (its v= parameter, else its last path segment).
std::string VideoIdFromPage(const std::string& pageUrl);

std::string CreatePlaylist(UploaderHandle& uploader, const std::string& title,
                           const std::string& description);
void AddToPlaylist(UploaderHandle& uploader, const std::string& playlistId,
                   const std::string& videoId);

struct Profile {
  std::string userName;
  std::string displayName;
  int32_t tokenLifetime = -1;  // seconds; -1 when the service did not say
};
Profile ReadProfile(UploaderHandle& uploader);  // throws Failure for a service without one

// Throws Failure with a clear reason when file cannot be uploaded as it is.
void CheckReadableFile(const std::string& file);

}  // namespace cli
