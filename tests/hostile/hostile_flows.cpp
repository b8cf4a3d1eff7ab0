// hostile_flows.cpp - what a host does with each uploader, from sign-in to the published video, and
// what it saw, for the tests against the sandbox's hostile mode.
#include "hostile_flows.h"

#include <vector>

#include "net/service_call.h"
#include "onlineupload/onlineupload.h"
#include "platform/codepage.h"
#include "support/recording_sink.h"
#include "support/web_page.h"

namespace onlineupload::testing {
namespace {

using testing::FetchPage;
using testing::PageTitle;

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
// The pointer borrows the string's buffer. With a temporary, as in Abi(Wide(x)), it lasts until
// the end of the full expression, so it may be passed to a call but not kept.
const OU_WCHAR* Abi(const std::u16string& text) {
  return reinterpret_cast<const OU_WCHAR*>(text.c_str());
}
// Null becomes an empty string, and reading stops at the first zero unit.
std::string Text(const OU_WCHAR* text) {
  return text ? platform::ConvertWideToUtf8(reinterpret_cast<const char16_t*>(text)) : "";
}

struct Uploader {
  IOnlineUploader* (*create)(UploadProgress*);
  void (*release)(IOnlineUploader*);
};

// Any name other than the first three falls through to YouTube, so a new service needs its own
// line here.
Uploader UploaderOf(const std::string& service) {
  if (service == "dailymotion") return {CreateDailyMoUploader, ReleaseDailyMoUploader};
  if (service == "facebook") return {CreateFacebookUploader, ReleaseFacebookUploader};
  if (service == "vimeo") return {CreateVimeoUploader, ReleaseVimeoUploader};
  return {CreateYouTubeUploader, ReleaseYouTubeUploader};
}

// The address (or, for YouTube, the page title) the browser hands the uploader after Allow.
std::string ConsentAnswer(const ServiceFlow& flow, IOnlineUploader& uploader,
                          sandbox::Sandbox& sandbox, FlowResult& result) {
  // Room for 320 characters and the closing zero; zero-filled, so a buffer left untouched reads as
  // an empty address.
  OU_WCHAR buffer[321] = {0};
  result.authorizeResult = uploader.GetAuthorizeUrl(buffer);
  if (result.authorizeResult != 1 || buffer[0] == 0) return "";
  const std::string next = sandbox.FollowConsent(Text(buffer), true);
  if (next.empty() || flow.name != "youtube") return next;
  const ServiceAnswer page = FetchPage(next);
  return page.statusCode == 200 ? PageTitle(page.body) : "";
}

// Each step runs only if the one before it succeeded, and a step not reached leaves its FlowResult
// field at the default. That is how -1 for a playlist differs from a call that returned 0.
void Publish(const ServiceFlow& flow, IOnlineUploader& uploader, RecordingSink& sink,
             const std::string& filePath, FlowResult& result) {
  double maxBytes = 0, maxSeconds = 0;
  uploader.GetUploadLimits(&maxBytes, &maxSeconds);
  result.uploadStarted = uploader.Upload(u"Hostile clip", u"Sent to a hostile service", u"a,b",
                                         u"Travel", u"false", Abi(Wide(filePath)));
  if (result.uploadStarted != 1) return;
  result.waitResult = uploader.WaitForUpload();
  result.completions = sink.CompletionResults();
  // Even with each byte percent-encoded to three characters, 65536 * 3 = 196608 units fit in the
  // 262144 here.
  std::vector<OU_WCHAR> url(1 << 18, 0);  // a page address may carry a 64 KiB id
  uploader.GetVideoUrl(url.data());
  result.videoUrl = Text(url.data());
  // The prefix check also keeps the substr below in range: an address ending in "watch?v=abc"
  // gives the id "abc".
  if (flow.name != "youtube" || !result.videoUrl.starts_with(flow.pageAddress)) return;
  const OU_WCHAR* playlist = nullptr;
  result.playlistCreated = uploader.CreatePlaylist(u"Hostile list", u"mine", &playlist);
  if (result.playlistCreated != 1) return;
  const std::u16string videoId = Wide(result.videoUrl.substr(flow.pageAddress.size()));
  result.addedToPlaylist = uploader.AddToPlaylist(Abi(videoId), playlist);
  // Copied before the second CreatePlaylist, so the comparison is between texts and does not need
  // the first pointer to outlive that call.
  const std::u16string created = reinterpret_cast<const char16_t*>(playlist);
  const OU_WCHAR* found = nullptr;
  // The && reads found only after a result of 1, so a null pointer never reaches the string
  // constructor.
  result.playlistFoundAgain = uploader.CreatePlaylist(u"Hostile list", u"mine", &found) == 1 &&
                              std::u16string(reinterpret_cast<const char16_t*>(found)) == created;
}

}  // namespace

// The order is part of the contract: the hostile service test picks a service by index 0 to 3, and
// its outcome table has one letter per kind in the order listed here.
const std::vector<ServiceFlow>& ServiceFlows() {
  static const std::vector<ServiceFlow> flows = {
      {"dailymotion",
       "http://www.dailymotion.com/video/",
       {"dailymotion.code", "dailymotion.access_token", "dailymotion.refresh_token",
        "dailymotion.upload_url", "dailymotion.file_url", "dailymotion.video_id"}},
      {"facebook",
       "http://www.facebook.com/video/video.php?v=",
       {"facebook.code", "facebook.access_token"}},
      {"vimeo",
       "http://vimeo.com/",
       {"vimeo.request_token", "vimeo.verifier", "vimeo.access_token", "vimeo.ticket_id",
        "vimeo.endpoint", "vimeo.video_id"}},
      {"youtube",
       "http://www.youtube.com/watch?v=",
       {"youtube.code", "youtube.access_token", "youtube.refresh_token", "youtube.user_name",
        "youtube.playlist_id", "youtube.video_id"}},
  };
  return flows;
}

FlowResult RunFlow(const ServiceFlow& flow, sandbox::Sandbox& sandbox,
                   const std::string& filePath) {
  FlowResult result;
  RecordingSink sink;
  const Uploader kind = UploaderOf(flow.name);
  IOnlineUploader* uploader = kind.create(&sink);
  if (uploader == nullptr) return result;
  const std::string answer = ConsentAnswer(flow, *uploader, sandbox, result);
  int32_t signedIn = 0;
  // An empty answer skips HandleRedirect; otherwise both its result and the flag it sets must be
  // 1.
  result.signedIn = !answer.empty() &&
                    uploader->HandleRedirect(Abi(Wide(answer)), &signedIn) == 1 && signedIn == 1;
  // A host uploads after a sign-in it believes in; what the tokens hold shows only at the service.
  if (result.signedIn) Publish(flow, *uploader, sink, filePath, result);
  // Reached after a failed sign-in too, and while sink, which the uploader was given, is still
  // alive.
  kind.release(uploader);
  return result;
}

}  // namespace onlineupload::testing
