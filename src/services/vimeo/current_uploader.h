// current_uploader.h - the Vimeo uploader on today's API: OAuth 2.0 sign-in (through the
// host's browser or the loopback listener), the kept access token, the quota from /me, the video
// created for a tus upload, the file through the resumable engine, then its tags.
//
// Vimeo issues no refresh token: its access tokens live until revoked or long unused. So
// GetRefreshToken gives the access token itself, and SetRefreshToken restores a sign-in from
// it once GET /oauth/verify accepts it (1; 0 and signed out when refused): a host can keep a
// Vimeo sign-in between runs. On success GetResponse gives the created video's JSON and
// GetUploadHttpStatus the upload's last answer; a refused call gives its own status and body.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/background_upload_progress.h"
#include "core/uploader_base.h"
#include "net/service_call.h"
#include "platform/loopback_listener.h"

namespace onlineupload {

class CurrentVimeoUploader final : public UploaderBase, public BackgroundUploadProgress {
 public:
  explicit CurrentVimeoUploader(UploadProgress* sink);
  ~CurrentVimeoUploader() override;

  void SetClientId(const OU_WCHAR* clientId) override;
  void SetClientSecret(const OU_WCHAR* clientSecret) override;
  OU_FLAG GetUploadLimits(double* maxBytes, double* maxSeconds) override;
  OU_FLAG Upload(const OU_WCHAR* title, const OU_WCHAR* description, const OU_WCHAR* tags,
                 const OU_WCHAR* category, const OU_WCHAR* privacy,
                 const OU_WCHAR* filePath) override;
  void GetVideoUrl(OU_WCHAR* buffer) override;
  // A loopback redirect address gives the listener's short start address; any other gives
  // Vimeo's authorization address, which the host's browser shows.
  OU_FLAG GetAuthorizeUrl(OU_WCHAR* buffer) override;
  // The redirect address (code and state, or an error); empty text asks the listener.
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

  void OnUploadComplete(OU_STATUS result) override;

 private:
  struct Publication {
    std::string createBody;  // the creation call's JSON
    std::string tagsBody;    // the tags batch; empty: no tags call
    std::u16string filePath;
    uint64_t fileSize = 0;
  };

  OU_FLAG HandleAddress(const std::string& address, int32_t* signedIn);
  bool ExchangeCode(const std::string& code);
  // Takes the token, scope and user of a token or verify answer.
  bool TakeSignIn(const std::string& answer);
  void SignOut();
  int32_t Publish(PostContext& context, int32_t* result);
  int32_t CreateVideo(PostContext& context, int32_t* result);
  int32_t AddTags(PostContext& context, int32_t* result);
  ServiceAnswer Call(const std::string& verb, const std::string& target, const std::string& json,
                     PostContext* context = nullptr);

  std::string accessToken;
  std::u16string accessTokenWide;
  std::u16string grantedScope;
  std::u16string userId;
  std::u16string displayName;
  std::string state;
  std::string redirectUri;  // as sent with the authorization request
  std::unique_ptr<platform::LoopbackListener> listener;

  Publication publication;
  std::string createdAnswer;  // the creation call's answer, kept once the upload succeeds
  std::string videoId;
  std::string videoLink;
};

}  // namespace onlineupload
