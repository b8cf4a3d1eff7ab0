// current_uploader.h - the YouTube uploader on today's API: Google sign-in in the system browser
// (loopback listener, PKCE, state), the Data API v3, resumable uploads, playlists.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/category_list.h"
#include "core/uploader_base.h"
#include "platform/loopback_listener.h"
#include "services/youtube/current_data_calls.h"
#include "services/youtube/current_sign_in.h"
#include "services/youtube/current_video_metadata.h"

namespace onlineupload {

class YouTubeCurrentUploader final : public UploaderBase {
 public:
  explicit YouTubeCurrentUploader(UploadProgress* sink);
  ~YouTubeCurrentUploader() override;

  void SetClientId(const OU_WCHAR* clientId) override;
  void SetClientSecret(const OU_WCHAR* clientSecret) override;
  OU_FLAG GetUploadLimits(double* maxBytes, double* maxSeconds) override;
  OU_FLAG Upload(const OU_WCHAR* title, const OU_WCHAR* description, const OU_WCHAR* tags,
                 const OU_WCHAR* category, const OU_WCHAR* privacy,
                 const OU_WCHAR* filePath) override;
  void GetVideoUrl(OU_WCHAR* buffer) override;
  OU_FLAG GetAuthorizeUrl(OU_WCHAR* buffer) override;
  OU_FLAG HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) override;
  OU_FLAG SetRefreshToken(const OU_WCHAR* refreshToken) override;
  OU_STATUS LoadCategories() override;
  int32_t GetCategoryCount() override;
  OU_STATUS GetCategoryId(uint32_t index, OU_WCHAR* buffer) override;
  OU_STATUS GetCategoryName(uint32_t index, OU_WCHAR* buffer) override;
  const OU_WCHAR* GetGrantedScope() override;
  const OU_WCHAR* GetRefreshToken() override;
  OU_FLAG GetAccessToken(OU_WCHAR* buffer) override;
  OU_FLAG GetUserName(OU_WCHAR* buffer) override;
  OU_FLAG GetDisplayName(OU_WCHAR* buffer) override;
  OU_FLAG CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                         const OU_WCHAR** playlistIdOut) override;
  OU_FLAG AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlistId) override;
  void SetReservedOption(int32_t value) override;
  int32_t GetTokenLifetime(const OU_WCHAR* accessToken) override;

 private:
  using Clock = std::chrono::steady_clock;

  // The sign-in in progress: its listener, proofs and redirect address.
  struct PendingSignIn {
    std::unique_ptr<platform::LoopbackListener> listener;
    std::string verifier;
    std::string state;
    std::string redirectAddress;
  };

  bool StartSignIn(std::string& startAddress);
  // Ends the sign-in with the redirect the browser reached: 1 once consumed.
  OU_FLAG FinishSignIn(const youtube::RedirectResult& redirect, int32_t* signedIn);
  bool ApplyGrant(const std::optional<youtube::TokenGrant>& grant);
  bool Refresh(std::shared_ptr<platform::HttpCancellation> cancellation = nullptr);
  std::string HeldAccessToken() const;
  void ReadProfile();
  bool LoadCategoriesOf(const std::string& accessToken);
  // The upload thread's work: refresh, session start, the file through the engine.
  int32_t RunUpload(PostContext& context, int32_t* outcome, youtube::VideoTexts texts,
                    const std::u16string& filePath, uint64_t size);
  ServiceAnswer StartSession(const youtube::VideoTexts& texts, uint64_t size,
                             std::shared_ptr<platform::HttpCancellation> cancellation);

  std::optional<PendingSignIn> signIn;
  mutable std::mutex tokenMutex;  // the token fields below: the upload thread refreshes them
  std::string accessToken;
  std::string refreshToken;
  std::optional<Clock::time_point> accessExpiry;
  std::u16string grantedScope;
  bool scopeKnown = false;
  std::u16string refreshTokenWide;
  std::optional<youtube::Channel> channel;
  CategoryList categories;
  std::u16string playlistId;
  int32_t reservedOption = 0;
};

}  // namespace onlineupload
