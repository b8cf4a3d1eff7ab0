// current_uploader.h - the Facebook uploader on today's Graph API: sign-in in the host's browser
// control, a Page the user manages, resumable upload sessions and Page video publishing.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "core/uploader_base.h"
#include "services/facebook/current_pages.h"
#include "services/facebook/current_upload_job.h"

namespace onlineupload {

class CurrentFacebookUploader final : public UploaderBase {
 public:
  explicit CurrentFacebookUploader(UploadProgress* sink);
  ~CurrentFacebookUploader() override;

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
  int32_t GetTokenLifetime(const OU_WCHAR* accessToken) override;

 private:
  // The user token for code (then its long-lived successor), and the Page; false when the
  // exchange gave no token.
  bool SignIn(const std::string& version, const std::string& code);
  // The Page for the user token from the Graph's list; false when the Graph refused the list.
  bool FindPage(const std::string& version);
  void HoldUserToken(const std::string& token);

  std::string state;             // the one the last authorization address carried
  std::string userToken;         // empty until signed in
  std::u16string userTokenWide;  // the same, as GetRefreshToken hands it out
  std::optional<std::chrono::steady_clock::time_point> expiry;  // of userToken, when told
  std::optional<facebook::Page> page;
  facebook::PageUpload running;  // what the upload thread reads
  mutable std::mutex videoMutex;
  facebook::PublishedVideo video;  // of the last upload that published one
};

}  // namespace onlineupload
