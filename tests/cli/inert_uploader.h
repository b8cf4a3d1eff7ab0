// inert_uploader.h - an uploader for the command's tests that answers every operation with
// "nothing" (no sign-in, no upload, no categories); a test's fake overrides what it plays.
#pragma once

#include <onlineupload/onlineupload.h>

namespace cli {

class InertUploader : public IOnlineUploader {
 public:
  void OU_CALL SetClientId(const OU_WCHAR*) override {}
  void OU_CALL SetClientSecret(const OU_WCHAR*) override {}
  OU_FLAG OU_CALL GetUploadLimits(double*, double*) override { return 0; }
  OU_FLAG OU_CALL Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                         const OU_WCHAR*, const OU_WCHAR*) override {
    return 0;
  }
  int32_t OU_CALL GetUploadHttpStatus() override { return -1; }
  void OU_CALL GetResponse(char*, uint32_t*) override {}
  void OU_CALL GetVideoUrl(OU_WCHAR*) override {}
  OU_STATUS OU_CALL WaitForUpload() override { return 0; }
  OU_FLAG OU_CALL GetAuthorizeUrl(OU_WCHAR*) override { return 0; }
  OU_FLAG OU_CALL HandleRedirect(const OU_WCHAR*, int32_t*) override { return 0; }
  OU_FLAG OU_CALL SetRefreshToken(const OU_WCHAR*) override { return 0; }
  OU_STATUS OU_CALL LoadCategories() override { return E_FAIL; }
  int32_t OU_CALL GetCategoryCount() override { return 0; }
  OU_STATUS OU_CALL GetCategoryId(uint32_t, OU_WCHAR*) override { return E_FAIL; }
  OU_STATUS OU_CALL GetCategoryName(uint32_t, OU_WCHAR*) override { return E_FAIL; }
  const OU_WCHAR* OU_CALL GetGrantedScope() override { return nullptr; }
  const OU_WCHAR* OU_CALL GetRefreshToken() override { return nullptr; }
  OU_FLAG OU_CALL GetAccessToken(OU_WCHAR*) override { return 0; }
  OU_FLAG OU_CALL GetUserName(OU_WCHAR*) override { return 0; }
  OU_FLAG OU_CALL GetDisplayName(OU_WCHAR*) override { return 0; }
  OU_FLAG OU_CALL CreatePlaylist(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR**) override {
    return 0;
  }
  OU_FLAG OU_CALL AddToPlaylist(const OU_WCHAR*, const OU_WCHAR*) override { return 0; }
  void OU_CALL SetReservedOption(int32_t) override {}
  int32_t OU_CALL GetTokenLifetime(const OU_WCHAR*) override { return -1; }
};

}  // namespace cli
