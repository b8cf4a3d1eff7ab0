// missing_uploader.h - the uploader a create call gives when the chosen one is not in this build
// or the setting names no generation: every operation fails and nothing reaches the network.
#pragma once

#include "core/uploader_base.h"

namespace onlineupload {

class MissingUploader final : public UploaderBase {
 public:
  explicit MissingUploader(UploadProgress* sink);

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
};

}  // namespace onlineupload
