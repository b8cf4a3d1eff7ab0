// dailymotion_uploader.h - the Dailymotion uploader: OAuth 2.0 sign-in, upload to an address the
// API hands out, then the video's creation, properties and tags before the host hears of the end.
#pragma once

#include <string>

#include "core/background_upload_progress.h"
#include "core/category_list.h"
#include "core/uploader_base.h"

namespace onlineupload {

class DailyMoUploader final : public UploaderBase, public BackgroundUploadProgress {
 public:
  explicit DailyMoUploader(UploadProgress* sink);
  ~DailyMoUploader() override;  // the upload thread ends before the fields its hook reads go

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

  // The relay's completion: publishes the uploaded file, then tells the host.
  void OnUploadComplete(OU_STATUS result) override;

 private:
  void ExchangeAuthorizationCode();
  bool RefreshAccessToken();
  void ReadTokens(const std::string& answer);
  void RequestUploadAddress();
  void SetUploadAddress();
  bool CreateVideo();
  std::string VideoPath() const;  // "/video/" and the encoded videoId
  void SetVideoProperties();
  void SetVideoTags();

  std::u16string grantedScope;
  std::u16string category;
  std::u16string tags;
  std::u16string privacy;
  std::string accessToken;
  std::string authorizationCode;
  std::string uploadAddress;
  std::string uploadedFileUrl;
  std::string videoId;
  std::string refreshToken;
  std::u16string title;
  std::u16string description;
  std::u16string refreshTokenWide;
  CategoryList categories;
};

}  // namespace onlineupload
