// uploader_driver.h - drives one uploader of the fault matrix through the exported interface:
// what an operation needs beforehand, the operation, whether it achieved its purpose, release.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "onlineupload/onlineupload.h"
#include "reliability/fault_matrix.h"
#include "sandbox/sandbox.h"
#include "support/local_servers.h"
#include "support/recording_sink.h"

namespace onlineupload::testing {

// A recording sink that also tells the test when a file part has been sent.
class MatrixSink : public RecordingSink {
 public:
  // Runs once, on the upload thread, after the first file part of an upload has ended.
  void OnceAfterFileEnd(std::function<void()> action);
  void OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) override;

 private:
  std::mutex actionMutex;
  std::function<void()> afterFileEnd;
};

class UploaderDriver {
 public:
  // How long an upload may take before the matrix calls it hung.
  static constexpr uint32_t kHangLimitMs = 20000;

  UploaderDriver(Service service, sandbox::Sandbox& sandbox, MatrixSink& sink,
                 const TemporaryDirectory& files);
  ~UploaderDriver();  // releases the uploader
  UploaderDriver(const UploaderDriver&) = delete;
  UploaderDriver& operator=(const UploaderDriver&) = delete;

  // The fault-free steps the operation depends on: a sign-in, a consent page passed, a video
  // uploaded and a playlist made.
  void Prepare(Operation operation);
  // The operation's flag or status; for an upload the status of its completion, kNotStarted
  // when Upload returned 0.
  int32_t Perform(Operation operation);
  // Whether the last Perform achieved its purpose (see Row::achieved); asked with no fault set.
  bool Achieved(Operation operation);
  // What Perform gives when nothing goes wrong.
  int32_t SuccessResult(Operation operation) const;

  int32_t SignedInFlag() const { return signedIn; }  // HandleRedirect's flag of the last sign-in
  int32_t HttpStatus() { return uploader->GetUploadHttpStatus(); }
  int UploadsStarted() const { return uploadsStarted; }
  bool Hung() const { return hung; }
  void Release();

 private:
  void Create();
  std::string AuthorizeUrl();
  void SignInFully();
  int32_t Upload();
  bool HoldsWorkingSignIn();
  std::string AccessToken();
  std::string VideoUrl();
  std::string PlaylistFeed(const std::string& path);
  size_t PlaylistMembers();
  int32_t CreatePlaylist();

  const Service service;
  sandbox::Sandbox& sandbox;
  MatrixSink& sink;
  IOnlineUploader* uploader = nullptr;
  const std::string videoPath;

  std::string authorizeUrl;  // the last sign-in address
  std::string redirect;      // what the browser handed over after consent
  std::string refreshToken;  // for a restore
  int32_t signedIn = -1;
  int32_t lastResult = 0;
  bool limitsWritten = false;
  std::string playlistId;
  std::string videoId;       // an uploaded video, for the playlist
  size_t membersBefore = 0;  // the video's entries in the playlist when last counted
  int uploadsStarted = 0;
  bool hung = false;
};

}  // namespace onlineupload::testing
