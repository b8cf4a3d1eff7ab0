// exports.cpp - the eight exported functions that create and release the uploaders.
#include <new>

#include "onlineupload/onlineupload.h"
#include "services/dailymotion/dailymotion_uploader.h"
#include "services/facebook/facebook_uploader.h"
#include "services/vimeo/vimeo_uploader.h"
#include "services/youtube/youtube_uploader.h"

namespace {

// Gives the host uploaders as interface pointers that it owns and must hand back. Each service has
// a create and a release function, thin wrappers over two templates that fix the concrete type. A
// failed construction yields null, since an exception must not cross the C interface.
template <typename Uploader>
IOnlineUploader* CreateUploader(UploadProgress* sink) noexcept {
  try {
    return new Uploader(sink);
  } catch (...) {
    return nullptr;
  }
}

// The interface pointer is cast back to the concrete type unchecked, so it must come from the same
// service's create function and be released only once. Null stays null through the cast, and
// deleting it does nothing.
template <typename Uploader>
void ReleaseUploader(IOnlineUploader* uploader) noexcept {
  delete static_cast<Uploader*>(uploader);
}

}  // namespace

using namespace onlineupload;

extern "C" {
ONLINEUPLOAD_API IOnlineUploader* CreateDailyMoUploader(UploadProgress* sink) {
  return CreateUploader<DailyMoUploader>(sink);
}
ONLINEUPLOAD_API void ReleaseDailyMoUploader(IOnlineUploader* uploader) {
  ReleaseUploader<DailyMoUploader>(uploader);
}
ONLINEUPLOAD_API IOnlineUploader* CreateFacebookUploader(UploadProgress* sink) {
  return CreateUploader<FacebookUploader>(sink);
}
ONLINEUPLOAD_API void ReleaseFacebookUploader(IOnlineUploader* uploader) {
  ReleaseUploader<FacebookUploader>(uploader);
}
ONLINEUPLOAD_API IOnlineUploader* CreateVimeoUploader(UploadProgress* sink) {
  return CreateUploader<VimeoUploader>(sink);
}
ONLINEUPLOAD_API void ReleaseVimeoUploader(IOnlineUploader* uploader) {
  ReleaseUploader<VimeoUploader>(uploader);
}
ONLINEUPLOAD_API IOnlineUploader* CreateYouTubeUploader(UploadProgress* sink) {
  return CreateUploader<YouTubeUploader>(sink);
}
ONLINEUPLOAD_API void ReleaseYouTubeUploader(IOnlineUploader* uploader) {
  ReleaseUploader<YouTubeUploader>(uploader);
}
}
