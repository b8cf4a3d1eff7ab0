// dailymotion_uploader.cpp - the Dailymotion uploader.
#include "services/dailymotion/dailymotion_uploader.h"

#include "base/abi_text.h"
#include "core/guard.h"
#include "base/status.h"
#include "onlineupload/credentials.h"
#include "platform/codepage.h"

namespace onlineupload {

DailyMoUploader::DailyMoUploader(UploadProgress* sink)
    : UploaderBase(sink), BackgroundUploadProgress(sink) {
  clientId = ONLINEUPLOAD_DAILYMOTION_API_KEY;
  clientSecret = ONLINEUPLOAD_DAILYMOTION_API_SECRET;
}

void DailyMoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id != nullptr) clientId = platform::ConvertWideToNarrow(FromAbi(id));
  });
}

void DailyMoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret != nullptr) clientSecret = platform::ConvertWideToNarrow(FromAbi(secret));
  });
}

OU_FLAG DailyMoUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = 2147483648.0;
  *maxSeconds = 1200.0;
  return kFlagTrue;
}

// Sign-in and publication arrive with the Dailymotion service work; until then they fail.
OU_FLAG DailyMoUploader::Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*) {
  return kFlagFalse;
}
void DailyMoUploader::GetVideoUrl(OU_WCHAR*) {}
OU_FLAG DailyMoUploader::GetAuthorizeUrl(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG DailyMoUploader::HandleRedirect(const OU_WCHAR*, int32_t*) { return kFlagFalse; }
OU_FLAG DailyMoUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagFalse; }
OU_STATUS DailyMoUploader::LoadCategories() { return kStatusFail; }

int32_t DailyMoUploader::GetCategoryCount() { return categories.Count(); }
OU_STATUS DailyMoUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}
OU_STATUS DailyMoUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}
const OU_WCHAR* DailyMoUploader::GetGrantedScope() { return ToAbi(grantedScope); }
const OU_WCHAR* DailyMoUploader::GetRefreshToken() { return ToAbi(refreshToken); }

OU_FLAG DailyMoUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(platform::ConvertNarrowToWide(accessToken), buffer);
    return kFlagTrue;
  });
}

void DailyMoUploader::OnUploadComplete(OU_STATUS result) { hostSink->OnUploadComplete(result); }

}  // namespace onlineupload
