// exports.cpp - the eight exported functions: each create call makes the generation of its
// service's uploader the settings choose, each release call destroys either kind.
#include <new>

#include "exports/generation_choice.h"
#include "exports/missing_uploader.h"
#include "onlineupload/onlineupload.h"
#include "services/dailymotion/current_uploader.h"
#include "services/dailymotion/dailymotion_uploader.h"
#include "services/facebook/current_uploader.h"
#include "services/facebook/facebook_uploader.h"
#include "services/vimeo/current_uploader.h"
#include "services/vimeo/vimeo_uploader.h"
#include "services/youtube/current_uploader.h"
#include "services/youtube/youtube_uploader.h"

namespace onlineupload {
namespace {

using Maker = UploaderBase* (*)(UploadProgress*);

template <typename Uploader>
UploaderBase* Make(UploadProgress* sink) {
  return new Uploader(sink);
}

// A service's two generations; a null maker is one this build does not have.
struct Generations {
  const char* setting;  // the service's own choice, before ONLINEUPLOAD_API
  Maker classic;
  Maker current;
};

constexpr Generations kDailymotion{"ONLINEUPLOAD_API_DAILYMOTION", Make<DailyMoUploader>,
                                   Make<CurrentDailyMoUploader>};
constexpr Generations kFacebook{"ONLINEUPLOAD_API_FACEBOOK", Make<FacebookUploader>,
                                Make<CurrentFacebookUploader>};
constexpr Generations kVimeo{"ONLINEUPLOAD_API_VIMEO", Make<VimeoUploader>,
                             Make<CurrentVimeoUploader>};
constexpr Generations kYouTube{"ONLINEUPLOAD_API_YOUTUBE", Make<YouTubeUploader>,
                               Make<YouTubeCurrentUploader>};

Maker ChosenMaker(const Generations& service) {
  switch (ChosenGeneration(service.setting)) {
    case Generation::kClassic:
      return service.classic;
    case Generation::kCurrent:
      return service.current;
    case Generation::kUnknown:
      break;
  }
  return nullptr;
}

// The chosen uploader, or the one that fails every operation when the setting names no
// generation or the build lacks the chosen one; null only when out of memory.
IOnlineUploader* CreateUploader(const Generations& service, UploadProgress* sink) noexcept {
  try {
    const Maker make = ChosenMaker(service);
    return make != nullptr ? make(sink) : new MissingUploader(sink);
  } catch (...) {
    return nullptr;
  }
}

// Every uploader the create calls make is an UploaderBase, whatever its generation.
void ReleaseUploader(IOnlineUploader* uploader) noexcept {
  delete static_cast<UploaderBase*>(uploader);
}

}  // namespace
}  // namespace onlineupload

using namespace onlineupload;

extern "C" {
ONLINEUPLOAD_API IOnlineUploader* CreateDailyMoUploader(UploadProgress* sink) {
  return CreateUploader(kDailymotion, sink);
}
ONLINEUPLOAD_API void ReleaseDailyMoUploader(IOnlineUploader* uploader) {
  ReleaseUploader(uploader);
}
ONLINEUPLOAD_API IOnlineUploader* CreateFacebookUploader(UploadProgress* sink) {
  return CreateUploader(kFacebook, sink);
}
ONLINEUPLOAD_API void ReleaseFacebookUploader(IOnlineUploader* uploader) {
  ReleaseUploader(uploader);
}
ONLINEUPLOAD_API IOnlineUploader* CreateVimeoUploader(UploadProgress* sink) {
  return CreateUploader(kVimeo, sink);
}
ONLINEUPLOAD_API void ReleaseVimeoUploader(IOnlineUploader* uploader) { ReleaseUploader(uploader); }
ONLINEUPLOAD_API IOnlineUploader* CreateYouTubeUploader(UploadProgress* sink) {
  return CreateUploader(kYouTube, sink);
}
ONLINEUPLOAD_API void ReleaseYouTubeUploader(IOnlineUploader* uploader) {
  ReleaseUploader(uploader);
}
}
