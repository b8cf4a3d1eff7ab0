// current_uploader.h - the Dailymotion uploader on today's API: manage_videos sign-in with a
// checked state, Bearer calls, the channel list, and an upload whose every call runs on the
// upload thread, ending in one call that creates and publishes the video.
#pragma once

#include <string>

#include "core/category_list.h"
#include "core/uploader_base.h"
#include "services/dailymotion/current_publishing.h"
#include "services/dailymotion/current_tokens.h"

namespace onlineupload {

class CurrentDailyMoUploader final : public UploaderBase {
 public:
  explicit CurrentDailyMoUploader(UploadProgress* sink);
  ~CurrentDailyMoUploader() override;  // the upload thread ends before the fields it uses go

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
  void SignedInAnew();
  bool ReadProfile();  // the account id and screen name, once per sign-in

  dailymotion::current::TokenKeeper tokens;
  std::string redirectUri;  // of the sign-in begun last
  std::string state;
  dailymotion::current::VideoDetails details;
  dailymotion::current::PublishedVideo published;
  std::u16string grantedScope;
  std::u16string refreshTokenText;
  std::u16string userName;
  std::u16string displayName;
  bool profileRead = false;
  CategoryList categories;
};

}  // namespace onlineupload
