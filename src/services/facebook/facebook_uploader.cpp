// facebook_uploader.cpp - the Facebook uploader: Graph API sign-in, upload limits, video upload.
#include "services/facebook/facebook_uploader.h"

#include "core/status.h"

namespace onlineupload {

FacebookUploader::FacebookUploader(UploadProgress* sink) : UploaderBase(sink) {}
void FacebookUploader::SetClientId(const OU_WCHAR*) {}
void FacebookUploader::SetClientSecret(const OU_WCHAR*) {}
OU_FLAG FacebookUploader::GetUploadLimits(double*, double*) { return kFlagFalse; }
OU_FLAG FacebookUploader::Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                 const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*) {
  return kFlagFalse;
}
void FacebookUploader::GetVideoUrl(OU_WCHAR*) {}
OU_FLAG FacebookUploader::GetAuthorizeUrl(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG FacebookUploader::HandleRedirect(const OU_WCHAR*, int32_t*) { return kFlagFalse; }
OU_FLAG FacebookUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagFalse; }
OU_STATUS FacebookUploader::LoadCategories() { return kStatusFail; }
int32_t FacebookUploader::GetCategoryCount() { return 0; }
OU_STATUS FacebookUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusFail; }
OU_STATUS FacebookUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusFail; }
const OU_WCHAR* FacebookUploader::GetGrantedScope() { return nullptr; }
const OU_WCHAR* FacebookUploader::GetRefreshToken() { return nullptr; }
OU_FLAG FacebookUploader::GetAccessToken(OU_WCHAR*) { return kFlagFalse; }
void FacebookUploader::ExchangeCode() {}

}  // namespace onlineupload
