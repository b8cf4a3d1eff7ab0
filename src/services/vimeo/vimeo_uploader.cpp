// vimeo_uploader.cpp - the Vimeo uploader.
#include "services/vimeo/vimeo_uploader.h"

#include "base/abi_text.h"
#include "core/guard.h"
#include "base/status.h"
#include "onlineupload/credentials.h"
#include "platform/codepage.h"

namespace onlineupload {

VimeoUploader::VimeoUploader(UploadProgress* sink)
    : UploaderBase(sink), BackgroundUploadProgress(sink) {
  clientId = ONLINEUPLOAD_VIMEO_CONSUMER_KEY;
  clientSecret = ONLINEUPLOAD_VIMEO_CONSUMER_SECRET;
}

void VimeoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id != nullptr) clientId = platform::ConvertWideToNarrow(FromAbi(id));
  });
}

void VimeoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret != nullptr) clientSecret = platform::ConvertWideToNarrow(FromAbi(secret));
  });
}

// Quota, sign-in and publication arrive with the Vimeo service work; until then they fail.
OU_FLAG VimeoUploader::GetUploadLimits(double*, double*) { return kFlagFalse; }
OU_FLAG VimeoUploader::Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                              const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*) {
  return kFlagFalse;
}
void VimeoUploader::GetVideoUrl(OU_WCHAR*) {}
OU_FLAG VimeoUploader::GetAuthorizeUrl(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG VimeoUploader::HandleRedirect(const OU_WCHAR*, int32_t*) { return kFlagFalse; }

void VimeoUploader::GetResponse(char* buffer, uint32_t* size) {
  Guarded([&] { CopyResponse(completionResponse, buffer, size); });
}

OU_FLAG VimeoUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagTrue; }
OU_STATUS VimeoUploader::LoadCategories() { return kStatusOk; }
int32_t VimeoUploader::GetCategoryCount() { return 0; }
OU_STATUS VimeoUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusOk; }
OU_STATUS VimeoUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusOk; }
const OU_WCHAR* VimeoUploader::GetGrantedScope() { return ToAbi(emptyText); }
const OU_WCHAR* VimeoUploader::GetRefreshToken() { return ToAbi(emptyText); }
OU_FLAG VimeoUploader::GetAccessToken(OU_WCHAR*) { return kFlagFalse; }

void VimeoUploader::OnUploadComplete(OU_STATUS result) { hostSink->OnUploadComplete(result); }

}  // namespace onlineupload
