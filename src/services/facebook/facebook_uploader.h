// facebook_uploader.h - the Facebook uploader: Graph API sign-in, upload limits, video upload.
#pragma once

#include <string>

#include "core/uploader_base.h"

namespace onlineupload {

class FacebookUploader final : public UploaderBase {
 public:
  explicit FacebookUploader(UploadProgress* sink);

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

 private:
  void ExchangeCode();
  // The last upload went through and the service answered it with a 2xx status.
  bool UploadAnsweredWithSuccess() const;

  std::u16string authorizationCode;
  std::string tokenResponse;  // the whole answer of the last code exchange
};

}  // namespace onlineupload
