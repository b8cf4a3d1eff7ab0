// youtube_uploader.cpp - the YouTube uploader: Google sign-in, profile and categories, the Atom
// upload, playlists.
#include "services/youtube/youtube_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "net/multipart_layout.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "services/youtube/data_api.h"
#include "services/youtube/google_oauth.h"
#include "services/youtube/playlist_entries.h"
#include "services/youtube/youtube_categories.h"
#include "services/youtube/youtube_settings.h"
#include "util/json_scraper.h"
#include "util/path_segment.h"
#include "util/xml_document.h"

namespace onlineupload {
namespace {

using platform::ConvertNarrowToWide;
using platform::ConvertWideToNarrow;

constexpr size_t kAuthorizeUrlCapacity = 320;

// The video id behind the first "videos/" of an uploaded entry's id, when something precedes it.
std::u16string VideoIdOfEntry(std::u16string_view entryId) {
  const size_t marker = entryId.find(u"videos/");
  if (marker == std::u16string_view::npos || marker < 1) return {};
  return std::u16string(entryId.substr(marker + 7));
}

std::u16string UploadedEntryId(const std::string& answer) {
  XmlDocument document;
  int32_t status = kStatusFail;
  document.Create(&status);
  std::u16string id;
  if (status == kStatusOk && document.LoadXml(platform::ConvertUtf8ToWide(answer)) == kStatusOk)
    document.GetNodeText("entry/id", id);
  document.Close();
  return id;
}

OU_FLAG CopyWhenNotEmpty(const std::u16string& text, OU_WCHAR* buffer) {
  if (text.empty() || buffer == nullptr) return kFlagFalse;
  CopyWhole(text, buffer);
  return kFlagTrue;
}

}  // namespace

YouTubeUploader::YouTubeUploader(UploadProgress* sink)
    : UploaderBase(sink), categoryScheme(youtube::kDefaultCategoryScheme) {
  clientId = youtube::kClientId;
  clientSecret = youtube::kClientSecret;
}

YouTubeUploader::~YouTubeUploader() {
  EndUpload();  // the poster may still read the entry file
  DeleteEntryFile();
}

void YouTubeUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] { clientId = ConvertWideToNarrow(FromAbi(id)); });
}

void YouTubeUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] { clientSecret = ConvertWideToNarrow(FromAbi(secret)); });
}

OU_FLAG YouTubeUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyBounded(youtube::AuthorizeUrl(clientId), buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

OU_FLAG YouTubeUploader::HandleRedirect(const OU_WCHAR* pageTitle, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (pageTitle == nullptr || signedIn == nullptr) return kFlagFalse;
    const youtube::ResultTitle result = youtube::ReadResultTitle(FromAbi(pageTitle));
    if (result.kind == youtube::ResultTitle::Kind::kOther) return kFlagFalse;
    *signedIn = result.kind == youtube::ResultTitle::Kind::kSuccess ? 1 : 0;
    if (result.code) {
      authorizationCode = *result.code;
      ExchangeAuthorizationCode();
      FetchProfile();
    }
    return kFlagTrue;
  });
}

void YouTubeUploader::ExchangeAuthorizationCode() {
  const ServiceAnswer answer = youtube::PostTokenRequest(
      youtube::CodeExchangeBody(authorizationCode, clientId, clientSecret));
  ScrapeJsonStringSpaced(answer.body, "access_token", accessToken);
  ScrapeJsonStringSpaced(answer.body, "refresh_token", refreshToken);
}

bool YouTubeUploader::RefreshAccessToken() {
  const ServiceAnswer answer =
      youtube::PostTokenRequest(youtube::RefreshBody(clientId, clientSecret, refreshToken));
  return ScrapeJsonStringSpaced(answer.body, "access_token", accessToken) == 1;
}

bool YouTubeUploader::FetchProfile() { return youtube::FetchProfile(accessToken, profile); }

OU_FLAG YouTubeUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    refreshTokenWide = FromAbi(token);
    refreshToken = ConvertWideToNarrow(refreshTokenWide);
    if (!RefreshAccessToken()) return kFlagFalse;
    FetchProfile();
    return kFlagTrue;
  });
}

const OU_WCHAR* YouTubeUploader::GetRefreshToken() {
  return Guarded<const OU_WCHAR*>(nullptr, [&] {
    refreshTokenWide = ConvertNarrowToWide(refreshToken);
    return ToAbi(refreshTokenWide);
  });
}

OU_FLAG YouTubeUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(ConvertNarrowToWide(accessToken), buffer);
    return kFlagTrue;
  });
}

int32_t YouTubeUploader::GetTokenLifetime(const OU_WCHAR* token) {
  return Guarded<int32_t>(-1, [&] {
    if (token == nullptr) return 0;
    const std::string narrow = ConvertWideToNarrow(FromAbi(token));
    categories.Clear();
    return youtube::QueryTokenLifetime(narrow);
  });
}

OU_STATUS YouTubeUploader::LoadCategories() {
  return Guarded<OU_STATUS>(kFlagFalse, [&] {
    categories.Clear();
    return youtube::LoadCategoryDocument(categories, categoryScheme) ? kFlagTrue : kFlagFalse;
  });
}

int32_t YouTubeUploader::GetCategoryCount() { return categories.Count(); }
OU_STATUS YouTubeUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}
OU_STATUS YouTubeUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}

OU_FLAG YouTubeUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = 0.0;
  *maxSeconds = profile.maxUploadSeconds;
  return kFlagTrue;
}

OU_FLAG YouTubeUploader::GetUserName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] { return CopyWhenNotEmpty(profile.userName, buffer); });
}

OU_FLAG YouTubeUploader::GetDisplayName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse,
                          [&] { return CopyWhenNotEmpty(profile.displayName, buffer); });
}

OU_FLAG YouTubeUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                const OU_WCHAR* tags, const OU_WCHAR* category,
                                const OU_WCHAR* privacy, const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    // The running upload still reads the entry file and the request.
    if (UploadRunning()) return kFlagFalse;
    RefreshAccessToken();
    DeleteEntryFile();
    const youtube::VideoMetadata metadata{FromAbi(title), FromAbi(description), FromAbi(tags),
                                          FromAbi(category), FromAbi(privacy)};
    if (!WriteUploadEntry(metadata)) return kFlagFalse;
    const std::u16string videoPath = FromAbi(filePath);
    const std::u16string fileName = platform::FileNameOfPath(videoPath);
    ClearRequest();
    if (!request.SetAddress(youtube::kUploadAddress)) return kFlagFalse;
    request.AddHeaderLine(u"Authorization: Bearer " + ConvertNarrowToWide(accessToken));
    request.AddHeaderLine(u"X-GData-Key: key=" + ConvertNarrowToWide(youtube::kDeveloperKey));
    // The Slug names the video part as its part header does: the same code page, '"', CR and
    // LF written the same way.
    request.AddHeaderLine(u"Slug: " + QuotePartHeaderValue(fileName));
    request.AddFilePart(u"xml", entryFilePath, u"application/atom+xml; charset=UTF-8");
    request.AddFilePart(fileName, videoPath, u"application/octet-stream");
    return StartUploadThread(sink) ? kFlagTrue : kFlagFalse;
  });
}

bool YouTubeUploader::WriteUploadEntry(const youtube::VideoMetadata& metadata) {
  const auto path = youtube::WriteEntryFile(youtube::BuildUploadEntry(metadata, categoryScheme));
  if (!path) return false;
  entryFilePath = *path;
  return true;
}

void YouTubeUploader::DeleteEntryFile() {
  if (entryFilePath.empty()) return;
  platform::DeleteFileAt(entryFilePath);
  entryFilePath.clear();
}

void YouTubeUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr) return;
    std::u16string address;
    if (uploadThread) {
      const std::u16string videoId = VideoIdOfEntry(UploadedEntryId(UploadResponseText()));
      if (!videoId.empty())
        address = u"http://" + std::u16string(youtube::kWatchPageHost) + u"/watch?v=" + videoId;
    }
    CopyWhole(address, buffer);
  });
}

OU_FLAG YouTubeUploader::CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                                        const OU_WCHAR** playlistIdOut) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::u16string wantedTitle = FromAbi(title);
    const ServiceAnswer answer = youtube::AuthorizedDataApiCall(
        "POST", "/feeds/api/users/default/playlists", "2", accessToken,
        youtube::CreatePlaylistEntry(wantedTitle, FromAbi(description)));
    if (answer.sent) {
      playlistId = youtube::ReadPlaylistId(answer.body);
      if (playlistId.empty()) playlistId = FindPlaylistByTitle(wantedTitle);
    }
    if (playlistIdOut != nullptr) *playlistIdOut = ToAbi(playlistId);
    return playlistId.empty() ? kFlagFalse : kFlagTrue;
  });
}

// The user's public playlist feed carries no secret and is read over plain HTTP.
std::u16string YouTubeUploader::FindPlaylistByTitle(std::u16string_view title) const {
  ServiceCall call;
  call.host = youtube::kDataApiHost;
  call.port = 80;
  call.verb = "GET";
  call.path = "/feeds/api/users/" + EncodePathSegment(profile.userName) + "/playlists?v=2";
  const ServiceAnswer answer = PerformServiceCall(call);
  if (!answer.sent) return {};
  return youtube::FindPlaylistInFeed(platform::ConvertUtf8ToWide(answer.body), title);
}

OU_FLAG YouTubeUploader::AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlist) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const ServiceAnswer answer = youtube::AuthorizedDataApiCall(
        "POST", "/feeds/api/playlists/" + EncodePathSegment(FromAbi(playlist)), "2", accessToken,
        youtube::PlaylistVideoEntry(FromAbi(videoId)));
    return answer.statusCode / 100 == 2 ? kFlagTrue : kFlagFalse;
  });
}

const OU_WCHAR* YouTubeUploader::GetGrantedScope() { return nullptr; }
void YouTubeUploader::SetReservedOption(int32_t value) { reservedOption = value; }

}  // namespace onlineupload
