// current_uploader.cpp - the YouTube uploader on today's API: Google sign-in in the system
// browser (loopback listener, PKCE, state), the Data API v3, resumable uploads, playlists.
#include "services/youtube/current_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "net/resumable_transfer.h"
#include "platform/codepage.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/sign_in_proof.h"
#include "platform/user_territory.h"
#include "services/youtube/current_settings.h"
#include "services/youtube/youtube_settings.h"

namespace onlineupload {
namespace {

using platform::ConvertUtf8ToWide;
using platform::ConvertWideToNarrow;
using platform::ConvertWideToUtf8;

constexpr size_t kAuthorizeUrlCapacity = 320;
constexpr int32_t kStatusAccessDenied = static_cast<int32_t>(0x80070005u);
constexpr const char* kVideoType = "application/octet-stream";

OU_FLAG CopyWhenNotEmpty(const std::u16string& text, OU_WCHAR* buffer) {
  if (text.empty() || buffer == nullptr) return kFlagFalse;
  CopyWhole(text, buffer);
  return kFlagTrue;
}

// The region whose categories are listed: the setting, else the user's territory, else US.
std::string CategoryRegion() {
  const auto isRegion = [](const std::string& code) {
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
  };
  std::string region = platform::EnvironmentValue(youtube::kRegionSetting).value_or("");
  if (!isRegion(region)) region = platform::UserTerritory().value_or("");
  if (!isRegion(region)) return std::string(youtube::kDefaultRegion);
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return region;
}

// A refused call's status as the completion names it: a sign-in the service no longer takes, or
// another failure.
int32_t RefusalStatus(int32_t httpStatus) {
  return httpStatus == 401 ? kStatusAccessDenied : kStatusFail;
}

bool IsDone(int32_t httpStatus) { return httpStatus == 200 || httpStatus == 201; }

// The session address a session start's answer carries (Location); null when none.
const std::string* SessionAddress(const ServiceAnswer& answer) {
  const auto found = answer.headers.find("Location");
  return found == answer.headers.end() || found->second.empty() ? nullptr : &found->second;
}

}  // namespace

YouTubeCurrentUploader::YouTubeCurrentUploader(UploadProgress* sink) : UploaderBase(sink) {
  clientId = youtube::kClientId;
  clientSecret = youtube::kClientSecret;
}

YouTubeCurrentUploader::~YouTubeCurrentUploader() { EndUpload(); }

void YouTubeCurrentUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] { clientId = ConvertWideToNarrow(FromAbi(id)); });
}

void YouTubeCurrentUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] { clientSecret = ConvertWideToNarrow(FromAbi(secret)); });
}

// The listener's short start address: Google's own address, with PKCE and state, does not fit
// the host's 320 characters.
OU_FLAG YouTubeCurrentUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    std::string startAddress;
    if (!StartSignIn(startAddress)) return kFlagFalse;
    CopyBounded(ConvertUtf8ToWide(startAddress), buffer, kAuthorizeUrlCapacity);
    return kFlagTrue;
  });
}

bool YouTubeCurrentUploader::StartSignIn(std::string& startAddress) {
  signIn.reset();  // a new sign-in replaces one still waiting
  const auto pkce = platform::NewPkcePair();
  const auto state = platform::NewSignInState();
  if (!pkce || !state) return false;
  PendingSignIn pending{std::make_unique<platform::LoopbackListener>(), pkce->verifier, *state, ""};
  const std::string client = clientId;
  const auto authorization = [&](const std::string& redirectAddress) {
    return youtube::CurrentAuthorizeAddress({client, redirectAddress, *state, pkce->challenge});
  };
  if (!pending.listener->Start("/", authorization, *state)) return false;
  pending.redirectAddress = pending.listener->RedirectAddress();
  startAddress = pending.listener->StartAddress();
  signIn = std::move(pending);
  return true;
}

// A handed-over address is read like the listener's; an empty text asks the listener. A page
// title, another address, or a redirect with a wrong state is not the sign-in's end.
OU_FLAG YouTubeCurrentUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr || !signIn) return kFlagFalse;
    std::string address = ConvertWideToUtf8(FromAbi(url));
    if (address.empty()) {
      if (!signIn->listener->Ended()) return kFlagFalse;
      const std::optional<std::string> kept = signIn->listener->Redirect();
      if (!kept) {  // its lifetime ran out
        signIn.reset();
        *signedIn = 0;
        return kFlagTrue;
      }
      address = *kept;
    }
    const youtube::RedirectResult redirect =
        youtube::ReadRedirect(address, signIn->redirectAddress);
    if (redirect.kind == youtube::RedirectResult::Kind::kNotOurs ||
        !platform::SignInStateMatches(signIn->state, redirect.state))
      return kFlagFalse;
    return FinishSignIn(redirect, signedIn);
  });
}

OU_FLAG YouTubeCurrentUploader::FinishSignIn(const youtube::RedirectResult& redirect,
                                             int32_t* signedIn) {
  const PendingSignIn ended = std::move(*signIn);
  signIn.reset();
  ended.listener->Close();
  *signedIn = 0;
  if (redirect.kind != youtube::RedirectResult::Kind::kCode) return kFlagTrue;
  const ServiceAnswer answer = youtube::PostTokenForm(youtube::CodeExchangeForm(
      redirect.code, ended.verifier, ended.redirectAddress, clientId, clientSecret));
  if (ApplyGrant(youtube::ReadTokenGrant(answer))) {
    *signedIn = 1;
    ReadProfile();
  }
  return kFlagTrue;
}

bool YouTubeCurrentUploader::ApplyGrant(const std::optional<youtube::TokenGrant>& grant) {
  if (!grant) return false;
  std::lock_guard<std::mutex> lock(tokenMutex);
  accessToken = grant->accessToken;
  if (grant->refreshToken) refreshToken = *grant->refreshToken;
  if (grant->scope) {
    grantedScope = ConvertUtf8ToWide(*grant->scope);
    scopeKnown = true;
  }
  accessExpiry.reset();
  if (grant->expiresIn) accessExpiry = Clock::now() + std::chrono::seconds(*grant->expiresIn);
  return true;
}

// A refresh answer without a refresh token keeps the stored one.
bool YouTubeCurrentUploader::Refresh(std::shared_ptr<platform::HttpCancellation> cancellation) {
  std::string token;
  {
    std::lock_guard<std::mutex> lock(tokenMutex);
    token = refreshToken;
  }
  if (token.empty()) return false;
  return ApplyGrant(youtube::ReadTokenGrant(youtube::PostTokenForm(
      youtube::RefreshForm(token, clientId, clientSecret), std::move(cancellation))));
}

std::string YouTubeCurrentUploader::HeldAccessToken() const {
  std::lock_guard<std::mutex> lock(tokenMutex);
  return accessToken;
}

void YouTubeCurrentUploader::ReadProfile() { channel = youtube::FetchChannel(HeldAccessToken()); }

OU_FLAG YouTubeCurrentUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    {
      std::lock_guard<std::mutex> lock(tokenMutex);
      refreshToken = ConvertWideToUtf8(FromAbi(token));
    }
    if (!Refresh()) return kFlagFalse;
    ReadProfile();
    return kFlagTrue;
  });
}

const OU_WCHAR* YouTubeCurrentUploader::GetRefreshToken() {
  return Guarded<const OU_WCHAR*>(nullptr, [&] {
    std::lock_guard<std::mutex> lock(tokenMutex);
    refreshTokenWide = ConvertUtf8ToWide(refreshToken);
    return ToAbi(refreshTokenWide);
  });
}

OU_FLAG YouTubeCurrentUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr) return kFlagFalse;
    CopyWhole(ConvertUtf8ToWide(HeldAccessToken()), buffer);
    return kFlagTrue;
  });
}

const OU_WCHAR* YouTubeCurrentUploader::GetGrantedScope() {
  std::lock_guard<std::mutex> lock(tokenMutex);
  return scopeKnown ? ToAbi(grantedScope) : nullptr;
}

// The held token's remaining lifetime from its answer's expires_in; another token's from the
// token information endpoint; 0 when unknown.
int32_t YouTubeCurrentUploader::GetTokenLifetime(const OU_WCHAR* token) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    if (token == nullptr) return 0;
    const std::string asked = ConvertWideToUtf8(FromAbi(token));
    {
      std::lock_guard<std::mutex> lock(tokenMutex);
      if (!asked.empty() && asked == accessToken) {
        if (!accessExpiry) return 0;
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(*accessExpiry - Clock::now()).count();
        return static_cast<int32_t>(std::max<int64_t>(left, 0));
      }
    }
    const auto seconds = youtube::QueryCurrentTokenLifetime(asked);
    return seconds ? static_cast<int32_t>(std::clamp<int64_t>(*seconds, 0, INT32_MAX)) : 0;
  });
}

OU_FLAG YouTubeCurrentUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
  *maxBytes = channel ? youtube::kLargestFileBytes : 0.0;
  *maxSeconds = !channel               ? 0.0
                : channel->longUploads ? youtube::kLongUploadSeconds
                                       : youtube::kShortUploadSeconds;
  return kFlagTrue;
}

OU_FLAG YouTubeCurrentUploader::GetUserName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(
      kFlagFalse, [&] { return channel ? CopyWhenNotEmpty(channel->id, buffer) : kFlagFalse; });
}

OU_FLAG YouTubeCurrentUploader::GetDisplayName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(
      kFlagFalse, [&] { return channel ? CopyWhenNotEmpty(channel->title, buffer) : kFlagFalse; });
}

bool YouTubeCurrentUploader::LoadCategoriesOf(const std::string& token) {
  categories.Clear();
  return youtube::FetchCategories(token, youtube::kDeveloperKey, CategoryRegion(), categories);
}

OU_STATUS YouTubeCurrentUploader::LoadCategories() {
  return Guarded<OU_STATUS>(kFlagFalse, [&] {
    if (LoadCategoriesOf(HeldAccessToken())) return kFlagTrue;
    if (!Refresh()) return kFlagFalse;
    return LoadCategoriesOf(HeldAccessToken()) ? kFlagTrue : kFlagFalse;
  });
}

int32_t YouTubeCurrentUploader::GetCategoryCount() { return categories.Count(); }
OU_STATUS YouTubeCurrentUploader::GetCategoryId(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyId(index, buffer);
}
OU_STATUS YouTubeCurrentUploader::GetCategoryName(uint32_t index, OU_WCHAR* buffer) {
  return categories.CopyName(index, buffer);
}

OU_FLAG YouTubeCurrentUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                       const OU_WCHAR* tags, const OU_WCHAR* category,
                                       const OU_WCHAR* privacy, const OU_WCHAR* filePath) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (UploadRunning() || filePath == nullptr) return kFlagFalse;
    {
      std::lock_guard<std::mutex> lock(tokenMutex);
      if (accessToken.empty() && refreshToken.empty()) return kFlagFalse;
    }
    const std::u16string path = FromAbi(filePath);
    platform::InputFile file;
    uint64_t size = 0;
    if (!file.Open(path) || !file.Size(size)) return kFlagFalse;
    file.Close();
    youtube::VideoTexts texts{FromAbi(title), FromAbi(description), FromAbi(tags),
                              FromAbi(category), FromAbi(privacy)};
    // A term the loaded categories know becomes its id here; one they do not is looked up on
    // the upload thread.
    const std::u16string resolved = youtube::ResolveCategory(texts.categoryId, categories);
    if (!resolved.empty()) texts.categoryId = resolved;
    ClearRequest();
    return StartUploadThread(sink,
                             [this, texts, path, size](PostContext& context, int32_t* outcome) {
                               return RunUpload(context, outcome, texts, path, size);
                             })
               ? kFlagTrue
               : kFlagFalse;
  });
}

ServiceAnswer YouTubeCurrentUploader::StartSession(
    const youtube::VideoTexts& texts, uint64_t size,
    std::shared_ptr<platform::HttpCancellation> cancellation) {
  const platform::JsonValue resource = youtube::VideoResource(texts);
  const std::string headers = "X-Upload-Content-Length: " + std::to_string(size) +
                              "\nX-Upload-Content-Type: " + kVideoType + "\n";
  return youtube::DataCall("POST", std::string(youtube::kUploadPath), HeldAccessToken(), &resource,
                           std::move(cancellation), headers, "Location");
}

int32_t YouTubeCurrentUploader::RunUpload(PostContext& context, int32_t* outcome,
                                          youtube::VideoTexts texts, const std::u16string& filePath,
                                          uint64_t size) {
  const auto abandonment = context.abandonment;
  Refresh(abandonment);  // a refused refresh leaves the held token to the service to judge
  if (!texts.categoryId.empty() && !youtube::IsCategoryId(texts.categoryId)) {
    CategoryList listed;
    youtube::FetchCategories(HeldAccessToken(), youtube::kDeveloperKey, CategoryRegion(), listed);
    texts.categoryId = youtube::ResolveCategory(texts.categoryId, listed);
  }
  if (context.IsCancelled()) return kStatusCancelled;
  ServiceAnswer started = StartSession(texts, size, abandonment);
  // A 401 proves nothing was created: once more with a fresh token.
  if (started.sent && started.statusCode == 401 && Refresh(abandonment))
    started = StartSession(texts, size, abandonment);
  if (context.IsCancelled()) return kStatusCancelled;
  if (!started.sent) return kStatusFail;
  if (started.statusCode != 200 || SessionAddress(started) == nullptr) {
    outcome[1] = started.statusCode;
    context.responseText = started.body;
    return RefusalStatus(started.statusCode);
  }
  UploadSession session;
  session.dialect = SessionDialect::kGoogle;
  session.url = *SessionAddress(started);
  session.filePath = filePath;
  session.contentType = kVideoType;
  session.headerLines = {"Authorization: Bearer " + HeldAccessToken()};
  // A token that expires during a long transfer is renewed once.
  session.reauthorize = [&](std::vector<std::string>& headerLines) -> int32_t {
    if (!Refresh(abandonment)) return RefusalStatus(401);
    headerLines = {"Authorization: Bearer " + HeldAccessToken()};
    return kStatusOk;
  };
  session.restart = [&](std::string& url) -> int32_t {
    const ServiceAnswer again = StartSession(texts, size, abandonment);
    if (!again.sent || again.statusCode != 200 || SessionAddress(again) == nullptr)
      return kStatusFail;
    url = *SessionAddress(again);
    return kStatusOk;
  };
  ResumableTransfer transfer;
  const int32_t result = transfer.Send(context, session, outcome);
  if (result != kStatusOk) return result;
  return IsDone(outcome[1]) ? kStatusOk : RefusalStatus(outcome[1]);
}

void YouTubeCurrentUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr) return;
    std::u16string address;
    if (uploadThread && !UploadRunning() && outcome[0] == kStatusOk && IsDone(outcome[1])) {
      const auto video = platform::ParseJson(UploadResponseText());
      const auto id = video ? video->StringAt("id") : std::nullopt;
      if (id && !id->empty())
        address = std::u16string(youtube::kCurrentWatchAddress) + ConvertUtf8ToWide(*id);
    }
    CopyWhole(address, buffer);
  });
}

OU_FLAG YouTubeCurrentUploader::CreatePlaylist(const OU_WCHAR* title, const OU_WCHAR* description,
                                               const OU_WCHAR** playlistIdOut) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    const std::u16string wantedTitle = FromAbi(title);
    int32_t status = -1;
    playlistId =
        youtube::InsertPlaylist(HeldAccessToken(), wantedTitle, FromAbi(description), &status);
    if (status == 401 && Refresh())
      playlistId =
          youtube::InsertPlaylist(HeldAccessToken(), wantedTitle, FromAbi(description), &status);
    // An answer without an id: the playlist may still have been made.
    if (playlistId.empty() && status != -1)
      playlistId = youtube::FindPlaylist(HeldAccessToken(), wantedTitle);
    if (playlistIdOut != nullptr) *playlistIdOut = ToAbi(playlistId);
    return playlistId.empty() ? kFlagFalse : kFlagTrue;
  });
}

OU_FLAG YouTubeCurrentUploader::AddToPlaylist(const OU_WCHAR* videoId, const OU_WCHAR* playlist) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    return youtube::InsertPlaylistItem(HeldAccessToken(), FromAbi(playlist), FromAbi(videoId))
               ? kFlagTrue
               : kFlagFalse;
  });
}

void YouTubeCurrentUploader::SetReservedOption(int32_t value) { reservedOption = value; }

}  // namespace onlineupload
