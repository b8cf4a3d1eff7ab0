// uploader_driver.cpp - drives one uploader of the fault matrix through the exported interface:
// what an operation needs beforehand, the operation, whether it achieved its purpose, release.
#include "reliability/uploader_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/service_call.h"
#include "platform/codepage.h"
#include "support/random_content.h"
#include "support/web_page.h"

namespace onlineupload::testing {
namespace {

using testing::FetchPage;
using testing::PageTitle;

// CreatePlaylist gives this one title to the playlists it makes, whether the operation is a plain
// creation or the one whose answer is spoilt.
constexpr const char16_t* kPlaylistTitle = u"Fault matrix";
// The sandbox's first YouTube account, whose playlists the lookup reads.
constexpr const char* kYouTubeUser = "demouser";

std::u16string Wide(const std::string& utf8) { return platform::ConvertUtf8ToWide(utf8); }
std::string Utf8(const char16_t* wide) { return wide ? platform::ConvertWideToUtf8(wide) : ""; }
// The pointer is borrowed from text. In a call such as Abi(Wide(path)) the temporary string lives
// until the full call expression ends, so the result may be passed as an argument but not kept in
// a variable.
const OU_WCHAR* Abi(const std::u16string& text) { return text.c_str(); }

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace

// Replaces an action that is still waiting. The lock is needed because OnFileEnd takes the action
// on the upload thread.
void MatrixSink::OnceAfterFileEnd(std::function<void()> action) {
  std::lock_guard<std::mutex> lock(actionMutex);
  afterFileEnd = std::move(action);
}

void MatrixSink::OnFileEnd(const OU_WCHAR* filePath, OU_STATUS result) {
  RecordingSink::OnFileEnd(filePath, result);
  std::function<void()> action;
  {
    std::lock_guard<std::mutex> lock(actionMutex);
    // The swap leaves the member empty, so a later file part finds nothing to run. The action
    // itself runs after the lock is gone, which lets it call OnceAfterFileEnd again without
    // blocking on its own mutex.
    action.swap(afterFileEnd);
  }
  if (action) action();
}

// The sandbox and the sink are kept by reference and must outlive the driver. The clip of 65536
// bytes is written before the uploader is created.
UploaderDriver::UploaderDriver(Service service, sandbox::Sandbox& sandbox, MatrixSink& sink,
                               const TemporaryDirectory& files)
    : service(service),
      sandbox(sandbox),
      sink(sink),
      videoPath(files.WriteFile("matrix clip.mp4", RandomContent(64 << 10, 14))) {
  Create();
}

UploaderDriver::~UploaderDriver() { Release(); }

// Overwrites the pointer without releasing what it held, so Release has to come first when an
// uploader already exists.
void UploaderDriver::Create() {
  switch (service) {
    case Service::kDailymotion:
      uploader = CreateDailyMoUploader(&sink);
      break;
    case Service::kFacebook:
      uploader = CreateFacebookUploader(&sink);
      break;
    case Service::kVimeo:
      uploader = CreateVimeoUploader(&sink);
      break;
    case Service::kYouTube:
      uploader = CreateYouTubeUploader(&sink);
      break;
  }
}

// An uploader goes back through the release function that matches its create function. Clearing
// the pointer makes a second call do nothing, so the destructor may follow an explicit Release.
void UploaderDriver::Release() {
  if (uploader == nullptr) return;
  switch (service) {
    case Service::kDailymotion:
      ReleaseDailyMoUploader(uploader);
      break;
    case Service::kFacebook:
      ReleaseFacebookUploader(uploader);
      break;
    case Service::kVimeo:
      ReleaseVimeoUploader(uploader);
      break;
    case Service::kYouTube:
      ReleaseYouTubeUploader(uploader);
      break;
  }
  uploader = nullptr;
}

std::string UploaderDriver::AuthorizeUrl() {
  // Zeroed, so a call that writes nothing yields an empty address. The status goes to lastResult
  // for Perform, and the address stays in authorizeUrl for Achieved.
  OU_WCHAR buffer[321] = {0};
  lastResult = uploader->GetAuthorizeUrl(buffer);
  authorizeUrl = Utf8(buffer);
  return authorizeUrl;
}

// Runs the sign-in through Prepare and Perform like a tested operation, then checks the result
// against the service. Prepare calls back here for other operations, but its sign-in case does
// not, so the recursion ends there.
void UploaderDriver::SignInFully() {
  Prepare(Operation::kSignIn);
  ASSERT_EQ(Perform(Operation::kSignIn), 1);
  ASSERT_TRUE(HoldsWorkingSignIn()) << "the sign-in the operation needs failed";
}

void UploaderDriver::Prepare(Operation operation) {
  switch (operation) {
    case Operation::kAuthorize:
    case Operation::kCategories:
      return;
    case Operation::kSignIn: {
      redirect = sandbox.FollowConsent(AuthorizeUrl(), true);
      ASSERT_FALSE(redirect.empty()) << authorizeUrl;
      // For YouTube the uploader is handed the title of the page the consent leads to; the other
      // services get the redirect address itself.
      if (service == Service::kYouTube) redirect = PageTitle(FetchPage(redirect).body);
      return;
    }
    case Operation::kRestore:
      SignInFully();
      // Copied into a string before Release, so nothing borrowed from the old uploader is used
      // later. The new uploader starts without the old one's sign-in and has just this token to
      // restore it from.
      refreshToken = Utf8(uploader->GetRefreshToken());
      ASSERT_FALSE(refreshToken.empty());
      Release();
      Create();
      return;
    case Operation::kLimits:
    case Operation::kTokenLifetime:
    case Operation::kUpload:
    case Operation::kCreatePlaylist:
    case Operation::kFindPlaylist:
      SignInFully();
      return;
    case Operation::kAddToPlaylist:
      SignInFully();
      // Upload reports a status where 0 is success, while CreatePlaylist reports a flag where 1 is
      // success.
      ASSERT_EQ(Upload(), 0);
      ASSERT_FALSE(sandbox.Store().Videos(ServiceName(service)).empty());
      videoId = sandbox.Store().Videos(ServiceName(service)).back().id;
      ASSERT_EQ(CreatePlaylist(), 1);
      membersBefore = PlaylistMembers();
      return;
  }
}

int32_t UploaderDriver::Perform(Operation operation) {
  switch (operation) {
    case Operation::kAuthorize:
      AuthorizeUrl();
      return lastResult;
    case Operation::kSignIn:
      // Reset to a value that is neither 0 nor 1, so a flag the call never wrote can be told from
      // one it did.
      signedIn = -1;
      return uploader->HandleRedirect(Abi(Wide(redirect)), &signedIn);
    case Operation::kRestore:
      return uploader->SetRefreshToken(Abi(Wide(refreshToken)));
    case Operation::kLimits: {
      // The odd starting values reveal whether the call wrote both outputs; one left at -7 makes
      // Achieved report failure whatever the result says.
      double maxBytes = -7, maxSeconds = -7;
      const int32_t result = uploader->GetUploadLimits(&maxBytes, &maxSeconds);
      limitsWritten = maxBytes != -7 && maxSeconds != -7;
      return result;
    }
    case Operation::kCategories:
      return uploader->LoadCategories();
    case Operation::kTokenLifetime:
      // Kept as well as returned, because Achieved judges the lifetime by this value.
      return lastResult = uploader->GetTokenLifetime(Abi(Wide(AccessToken())));
    case Operation::kUpload:
      return Upload();
    case Operation::kCreatePlaylist:
      return CreatePlaylist();
    case Operation::kFindPlaylist: {
      // The creation goes through, but its answer names no playlist.
      sandbox::Fault noId;
      noId.kind = sandbox::Fault::Kind::kGarbageBody;
      noId.body = "<html>created</html>";
      sandbox.InjectFault("gdata.youtube.com", "/feeds/api/users/default/playlists", noId);
      return CreatePlaylist();
    }
    case Operation::kAddToPlaylist:
      return uploader->AddToPlaylist(Abi(Wide(videoId)), Abi(Wide(playlistId)));
  }
  return 0;
}

int32_t UploaderDriver::Upload() {
  // The sink may already hold completions of earlier uploads. With two there before, this upload's
  // result is the one at index 2.
  const size_t before = sink.CompletionResults().size();
  // A channel of Dailymotion's list, a category of YouTube's.
  const char16_t* category = service == Service::kYouTube ? u"Travel" : u"news";
  if (uploader->Upload(u"fault matrix", u"one row", u"matrix", category, u"false",
                       Abi(Wide(videoPath))) != 1)
    return kNotStarted;
  ++uploadsStarted;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangLimitMs);
  while (sink.CompletionResults().size() == before) {
    if (std::chrono::steady_clock::now() > deadline) {
      hung = true;
      ADD_FAILURE() << "the upload did not end within " << kHangLimitMs << " ms";
      sandbox.Stop();  // lets a stalled exchange go
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Reached after a hang too. Stopping the sandbox first matters then, since this wait could
  // otherwise last as long as the stalled exchange.
  const int32_t waited = uploader->WaitForUpload();
  const std::vector<int32_t> completions = sink.CompletionResults();
  EXPECT_EQ(completions.size(), before + 1) << "one OnUploadComplete per upload";
  if (completions.size() > before) {
    EXPECT_EQ(completions[before], waited);
  }
  return waited;
}

int32_t UploaderDriver::CreatePlaylist() {
  // Stays null if the call sets no id; Utf8 turns that into an empty string, so an id from an
  // earlier playlist is not mistaken for a new one.
  const OU_WCHAR* id = nullptr;
  const int32_t result = uploader->CreatePlaylist(kPlaylistTitle, u"made by the matrix", &id);
  playlistId = Utf8(id);
  return result;
}

std::string UploaderDriver::AccessToken() {
  OU_WCHAR buffer[4096] = {0};
  uploader->GetAccessToken(buffer);
  return Utf8(buffer);
}

// Asks the sandbox's store about the token where one can be looked up, instead of believing the
// uploader's own result. Vimeo is judged by a signed-in call that has to succeed.
bool UploaderDriver::HoldsWorkingSignIn() {
  switch (service) {
    case Service::kDailymotion:
      return sandbox.Store().Check("dailymotion", "access_token", AccessToken()) ==
             sandbox::GrantState::kValid;
    case Service::kFacebook: {
      const std::string answer = AccessToken();
      const size_t start = answer.find("access_token=");
      if (start == std::string::npos) return false;
      // For "access_token=abc&expires=5" the start is 0 and the ampersand is at 16, so 16 - 0 - 13
      // gives the three characters "abc". With no ampersand the length becomes huge and substr
      // takes the rest.
      const std::string token = answer.substr(start + 13, answer.find('&', start) - start - 13);
      return sandbox.Store().Check("facebook", "access_token", token) ==
             sandbox::GrantState::kValid;
    }
    case Service::kVimeo: {
      double maxBytes = 0, maxSeconds = 0;
      return uploader->GetUploadLimits(&maxBytes, &maxSeconds) == 1;
    }
    case Service::kYouTube: {
      OU_WCHAR name[256] = {0};
      return sandbox.Store().Check("youtube", "access_token", AccessToken()) ==
                 sandbox::GrantState::kValid &&
             uploader->GetUserName(name) == 1;
    }
  }
  return false;
}

std::string UploaderDriver::VideoUrl() {
  OU_WCHAR buffer[1024] = {0};
  uploader->GetVideoUrl(buffer);
  return Utf8(buffer);
}

// Reads the feed directly, going round the uploader, so the check does not rest on what the
// uploader reports.
std::string UploaderDriver::PlaylistFeed(const std::string& path) {
  return FetchPage("http://gdata.youtube.com" + path).body;
}

// Matching the whole element, closing tag included, keeps an id that merely begins another id from
// being counted.
size_t UploaderDriver::PlaylistMembers() {
  return Occurrences(PlaylistFeed("/feeds/api/playlists/" + playlistId),
                     "<yt:videoid>" + videoId + "</yt:videoid>");
}

bool UploaderDriver::Achieved(Operation operation) {
  switch (operation) {
    case Operation::kAuthorize:
      return !sandbox.FollowConsent(authorizeUrl, true).empty();
    case Operation::kSignIn:
    case Operation::kRestore:
      return HoldsWorkingSignIn();
    case Operation::kLimits:
      return limitsWritten;
    case Operation::kCategories:
      return uploader->GetCategoryCount() > 0;
    case Operation::kTokenLifetime:
      return lastResult > 0;
    case Operation::kUpload: {
      const std::string url = VideoUrl();
      if (url.empty()) return false;
      for (const sandbox::StoredVideo& video : sandbox.Store().Videos(ServiceName(service)))
        if (url.ends_with(video.id)) return true;
      // An empty address just means failure, but one that ends in no stored video's id is reported
      // as a test failure of its own.
      ADD_FAILURE() << "the address " << url << " names no video of the service";
      return false;
    }
    case Operation::kCreatePlaylist:
    case Operation::kFindPlaylist:
      // The empty id is ruled out first, because searching for an empty string would succeed in
      // whatever the feed holds.
      return !playlistId.empty() &&
             PlaylistFeed(std::string("/feeds/api/users/") + kYouTubeUser + "/playlists")
                     .find(playlistId) != std::string::npos;
    case Operation::kAddToPlaylist: {
      // Compares with the last count and then moves the baseline. Going from 0 to 1 entries is a
      // success; asking again without another addition compares 1 with 1 and is not.
      const size_t members = PlaylistMembers();
      const bool added = members > membersBefore;
      membersBefore = members;
      return added;
    }
  }
  return false;
}

int32_t UploaderDriver::SuccessResult(Operation operation) const {
  switch (operation) {
    case Operation::kCategories:
      return service == Service::kDailymotion ? 0 : 1;  // a status there, a flag here
    case Operation::kTokenLifetime:
      return kSeconds;
    case Operation::kUpload:
      return 0;
    default:
      return 1;
  }
}

}  // namespace onlineupload::testing
