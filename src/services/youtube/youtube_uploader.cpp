// youtube_uploader.cpp - the YouTube uploader.
#include "services/youtube/youtube_uploader.h"

#include "base/abi_text.h"
#include "core/guard.h"
#include "base/status.h"
#include "onlineupload/credentials.h"
#include "platform/codepage.h"

namespace onlineupload {

YouTubeUploader::YouTubeUploader(UploadProgress* sink) : UploaderBase(sink) {
  clientId = ONLINEUPLOAD_YOUTUBE_CLIENT_ID;
  clientSecret = ONLINEUPLOAD_YOUTUBE_CLIENT_SECRET;
}

void YouTubeUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] { clientId = platform::ConvertWideToNarrow(FromAbi(id)); });
}

void YouTubeUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] { clientSecret = platform::ConvertWideToNarrow(FromAbi(secret)); });
}

OU_FLAG YouTubeUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = 0.0;
  *maxSeconds = maxUploadSeconds;
  return kFlagTrue;
}

// Sign-in, categories, profile, upload and playlists arrive with the YouTube service work;
// until then they fail.
OU_FLAG YouTubeUploader::Upload(const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*,
                                const OU_WCHAR*, const OU_WCHAR*, const OU_WCHAR*) {
  return kFlagFalse;
}
void YouTubeUploader::GetVideoUrl(OU_WCHAR*) {}
OU_FLAG YouTubeUploader::GetAuthorizeUrl(OU_WCHAR*) { return kFlagFalse; }
OU_FLAG YouTubeUploader::HandleRedirect(const OU_WCHAR*, int32_t*) { return kFlagFalse; }
OU_FLAG YouTubeUploader::SetRefreshToken(const OU_WCHAR*) { return kFlagFalse; }
OU_STATUS YouTubeUploader::LoadCategories() { return kFlagFalse; }

int32_t YouTubeUploader::GetCategoryCount() { return categories.Count(); }
OU_STATUS YouTubeUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}
OU_STATUS YouTubeUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}
const OU_WCHAR* YouTubeUploader::GetGrantedScope() { return nullptr; }
const OU_WCHAR* YouTubeUploader::GetRefreshToken() { return ToAbi(refreshToken); }

OU_FLAG YouTubeUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(platform::ConvertNarrowToWide(accessToken), buffer);
    return kFlagTrue;
  });
}

void YouTubeUploader::SetReservedOption(int32_t value) { reservedOption = value; }

}  // namespace onlineupload
