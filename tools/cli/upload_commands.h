// upload_commands.h - upload and the playlist commands: publishing a file with progress, and
// putting videos into playlists. Each returns the exit code or throws Failure.
#pragma once

#include <cstdint>
#include <string>

#include "command_options.h"
#include "operations.h"
#include "service_table.h"

namespace cli {

struct UploadOptions {
  std::string file;
  VideoDetails details;
  std::string playlist;  // title of a playlist to put the video in; empty: none
  uint64_t maxRate = 0;  // bytes per second; 0: no limit
};

int Upload(const ServiceInfo& service, const CommandOptions& options, UploadOptions upload);
int PlaylistCreate(const ServiceInfo& service, const CommandOptions& options,
                   const std::string& title, const std::string& description);
int PlaylistAdd(const ServiceInfo& service, const CommandOptions& options,
                const std::string& playlistId, const std::string& videoId);

}  // namespace cli
