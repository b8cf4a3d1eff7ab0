// missing_uploader.cpp - the uploader whose every operation fails, for a generation not in this
// build or a setting that names none.
#include "exports/missing_uploader.h"

#include "base/status.h"

namespace onlineupload {

MissingUploader::MissingUploader(UploadProgress* sink) : UploaderBase(sink) {}
void MissingUploader::SetClientId(const OU_WCHAR*) {}
void MissingUploader::SetClientSecret(const OU_WCHAR*) {}
OU_FLAG MissingUploader::GetUploadLimits(double*, double*) { return kFlagFalse; }
OU_FLAG MissingUploader::Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                const OU_WCHAR*, const OU_WCHAR*) {
  return kFlagFalse;
}
void MissingUploader::GetVideoUrl(OU_WCHAR*) {}
OU_FLAG MissingUploader::GetAuthorizeUrl(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG MissingUploader::HandleRedirect(const OU_WCHAR*, int32_t*) { return kFlagFalse; }
OU_FLAG MissingUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagFalse; }
OU_STATUS MissingUploader::LoadCategories() { return kStatusFail; }
int32_t MissingUploader::GetCategoryCount() { return 0; }
OU_STATUS MissingUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusFail; }
OU_STATUS MissingUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusFail; }
const OU_WCHAR* MissingUploader::GetGrantedScope() { return nullptr; }
const OU_WCHAR* MissingUploader::GetRefreshToken() { return nullptr; }
OU_FLAG MissingUploader::GetAccessToken(OU_WCHAR*) { return kFlagFalse; }

}  // namespace onlineupload
