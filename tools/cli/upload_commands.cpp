// upload_commands.cpp - upload and the playlist commands: publishing a file with progress, and
// putting videos into playlists.
#include "upload_commands.h"

#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "category_choice.h"
#include "failure.h"
#include "json_line.h"
#include "operations.h"
#include "sign_in.h"
#include "token_store.h"
#include "uploader_handle.h"

namespace cli {
namespace {

// The uploader of a command, with the store it signs in from.
struct Session {
  Session(const ServiceInfo& service, ConsoleProgress& sink, const CommandOptions& options)
      : uploader(service, sink, options.credentials) {
    if (KeepsRefreshToken(service)) store.Load();
  }
  void SignIn(const CommandOptions& options) {
    const bool keeps = KeepsRefreshToken(uploader.Service());
    EnsureSignedIn(uploader, keeps ? &store : nullptr, options.signIn);
  }
  TokenStore store;
  UploaderHandle uploader;
};

// A session signed in at once.
struct SignedIn : Session {
  SignedIn(const ServiceInfo& service, ConsoleProgress& sink, const CommandOptions& options)
      : Session(service, sink, options) {
    SignIn(options);
  }
};

std::string BaseTitle(const std::string& file) {
  const size_t slash = file.find_last_of('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

int Upload(const ServiceInfo& service, const CommandOptions& options, UploadOptions upload) {
  CheckReadableFile(upload.file);
  if (PrivacyValue(service, upload.details.privacy) == nullptr) {
    throw Failure(std::string(service.title) + " does not offer the privacy \"" +
                      upload.details.privacy + "\"",
                  kExitUsage);
  }
  if (service.categoryRequired && upload.details.category.empty()) {
    throw Failure(std::string(service.title) +
                      " needs a category: give --category ID (`onlineupload categories " +
                      service.name + "` lists them)",
                  kExitUsage);
  }
  if (!upload.playlist.empty() && !service.hasPlaylists)
    throw Failure(std::string(service.title) + " has no playlists", kExitUsage);
  if (upload.details.title.empty()) upload.details.title = BaseTitle(upload.file);

  ConsoleProgress progress(stderr, upload.maxRate);
  Session session(service, progress, options);
  // The service's list decides before the sign-in and before any byte of the file is sent.
  if (service.categoryRequired)
    upload.details.category = ChooseCategory(session.uploader, upload.details.category);
  session.SignIn(options);
  const UploadOutcome outcome =
      PerformUpload(session.uploader, progress, upload.file, upload.details);
  std::string playlistId;
  if (!upload.playlist.empty()) {
    playlistId = CreatePlaylist(session.uploader, upload.playlist, "");
    AddToPlaylist(session.uploader, playlistId, outcome.videoId);
  }
  if (options.json) {
    nlohmann::json json = {{"service", service.name},       {"url", outcome.pageUrl},
                           {"video_id", outcome.videoId},   {"http_status", outcome.httpStatus},
                           {"title", upload.details.title}, {"playlist_id", nullptr}};
    if (!playlistId.empty()) json["playlist_id"] = playlistId;
    std::cout << JsonLine(json) << "\n";
  } else {
    std::cout << outcome.pageUrl << "\n";
    if (!playlistId.empty())
      std::cerr << "added to playlist \"" << upload.playlist << "\" (" << playlistId << ")\n";
  }
  return kExitSuccess;
}

int PlaylistCreate(const ServiceInfo& service, const CommandOptions& options,
                   const std::string& title, const std::string& description) {
  if (!service.hasPlaylists)
    throw Failure(std::string(service.title) + " has no playlists", kExitUsage);
  ConsoleProgress sink;
  SignedIn session(service, sink, options);
  const std::string id = CreatePlaylist(session.uploader, title, description);
  if (options.json) {
    std::cout << JsonLine({{"service", service.name}, {"playlist_id", id}, {"title", title}})
              << "\n";
  } else {
    std::cout << id << "\n";
  }
  return kExitSuccess;
}

int PlaylistAdd(const ServiceInfo& service, const CommandOptions& options,
                const std::string& playlistId, const std::string& videoId) {
  if (!service.hasPlaylists)
    throw Failure(std::string(service.title) + " has no playlists", kExitUsage);
  ConsoleProgress sink;
  SignedIn session(service, sink, options);
  AddToPlaylist(session.uploader, playlistId, videoId);
  std::cout << "Added video " << videoId << " to playlist " << playlistId << ".\n";
  return kExitSuccess;
}

}  // namespace cli
