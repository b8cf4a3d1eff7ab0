// current_uploader.cpp - the Vimeo uploader on today's API: OAuth 2.0 sign-in (through the
// host's browser or the loopback listener), the kept access token, the quota from /me, the video
// created for a tus upload, the file through the resumable engine, then its tags.
#include "services/vimeo/current_uploader.h"

#include "base/abi_text.h"
#include "base/status.h"
#include "core/guard.h"
#include "net/cancellable_wait.h"
#include "net/resumable_transfer.h"
#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/json.h"
#include "platform/sign_in_proof.h"
#include "services/vimeo/current_answers.h"
#include "services/vimeo/current_api_call.h"
#include "services/vimeo/current_rate_limit.h"
#include "services/vimeo/current_requests.h"
#include "services/vimeo/current_sign_in.h"
#include "services/vimeo/vimeo_settings.h"

namespace onlineupload {
namespace {

using platform::ConvertUtf8ToWide;
using platform::ConvertWideToUtf8;

constexpr size_t kAuthorizeUrlCapacity = 320;
constexpr int kRateLimitTries = 3;  // an upload's call refused for its rate, and tried again

bool Succeeded(int32_t status) { return status >= 200 && status < 300; }

// The status an answer that never came gives the upload.
int32_t NoAnswerStatus(const PostContext& context) {
  if (context.IsCancelled()) return kStatusCancelled;
  const int32_t status = platform::LastErrorStatus();
  return status < 0 ? status : kStatusFail;
}

}  // namespace

CurrentVimeoUploader::CurrentVimeoUploader(UploadProgress* sink)
    : UploaderBase(sink), BackgroundUploadProgress(sink) {
  clientId = vimeo::kConsumerKey;
  clientSecret = vimeo::kConsumerSecret;
}

CurrentVimeoUploader::~CurrentVimeoUploader() { EndUpload(); }

void CurrentVimeoUploader::SetClientId(const OU_WCHAR* id) {
  Guarded([&] {
    if (id != nullptr) clientId = ConvertWideToUtf8(FromAbi(id));
  });
}

void CurrentVimeoUploader::SetClientSecret(const OU_WCHAR* secret) {
  Guarded([&] {
    if (secret != nullptr) clientSecret = ConvertWideToUtf8(FromAbi(secret));
  });
}

// On the upload thread a 429 is waited out (its Retry-After or X-RateLimit-Reset) and the call
// made again: the service refused it whole, so even a creation call did nothing.
ServiceAnswer CurrentVimeoUploader::Call(const std::string& verb, const std::string& target,
                                         const std::string& json, PostContext* context) {
  vimeo::ApiCall call;
  call.verb = verb;
  call.target = target;
  call.token = accessToken;
  call.json = json;
  if (context != nullptr) call.cancellation = context->abandonment;
  ServiceAnswer answer = vimeo::CallApi(call);
  for (int tries = 1; context != nullptr && answer.statusCode == 429 && tries < kRateLimitTries;
       ++tries) {
    const std::optional<uint32_t> wait = vimeo::RateLimitWaitMs(answer, platform::UnixSeconds());
    if (!wait || !WaitUnlessCancelled(*context, *wait)) break;
    answer = vimeo::CallApi(call);
  }
  return answer;
}

// ---- Sign-in ----

OU_FLAG CurrentVimeoUploader::GetAuthorizeUrl(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    listener.reset();
    state.clear();
    if (buffer == nullptr) return kFlagFalse;
    const std::optional<std::string> fresh = platform::NewSignInState();
    if (!fresh) return kFlagFalse;
    const std::string configured = vimeo::ConfiguredRedirectUri();
    std::string address;
    if (const auto path = vimeo::LoopbackRedirectPath(configured)) {
      auto started = std::make_unique<platform::LoopbackListener>();
      if (!started->Start(*path, "https://" + std::string(vimeo::kApiHost) + "/", *fresh))
        return kFlagFalse;
      redirectUri = started->RedirectAddress();
      if (!started->SetAuthorizationAddress(vimeo::AuthorizeAddress(clientId, redirectUri, *fresh)))
        return kFlagFalse;
      address = started->StartAddress();
      listener = std::move(started);
    } else {
      redirectUri = configured;
      address = vimeo::AuthorizeAddress(clientId, redirectUri, *fresh);
    }
    const std::u16string wide = ConvertUtf8ToWide(address);
    const bool fits = wide.size() < kAuthorizeUrlCapacity;  // with room for its terminator
    CopyBounded(fits ? wide : std::u16string(), buffer, kAuthorizeUrlCapacity);
    if (!fits) listener.reset();
    if (fits) state = *fresh;
    return fits ? kFlagTrue : kFlagFalse;
  });
}

OU_FLAG CurrentVimeoUploader::HandleRedirect(const OU_WCHAR* url, int32_t* signedIn) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (url == nullptr || signedIn == nullptr) return kFlagFalse;
    const std::string address = ConvertWideToUtf8(FromAbi(url));
    if (!address.empty()) return HandleAddress(address, signedIn);
    if (!listener || !listener->Ended()) return kFlagFalse;
    const std::optional<std::string> kept = listener->Redirect();
    listener.reset();
    if (kept) return HandleAddress(*kept, signedIn);
    state.clear();  // the listener's time ran out: this sign-in is over
    *signedIn = 0;
    return kFlagTrue;
  });
}

// A redirect of another sign-in, or without the state sent, is not this one's answer.
OU_FLAG CurrentVimeoUploader::HandleAddress(const std::string& address, int32_t* signedIn) {
  const std::optional<vimeo::RedirectAnswer> answer = vimeo::ReadRedirect(address, redirectUri);
  if (!answer || state.empty() || !platform::SignInStateMatches(state, answer->state.value_or("")))
    return kFlagFalse;
  state.clear();
  listener.reset();
  *signedIn = answer->code && !answer->code->empty() && ExchangeCode(*answer->code) ? 1 : 0;
  return kFlagTrue;
}

bool CurrentVimeoUploader::ExchangeCode(const std::string& code) {
  SignOut();
  ServiceCall call;
  call.host = vimeo::kApiHost;
  call.port = 443;
  call.verb = "POST";
  call.path = "/oauth/access_token";
  call.headers = vimeo::BasicAuthorization(clientId, clientSecret) +
                 "\nAccept: " + std::string(vimeo::kApiAccept) +
                 "\nContent-Type: application/x-www-form-urlencoded\n";
  call.body = vimeo::CodeExchangeBody(code, redirectUri);
  const ServiceAnswer answer = PerformServiceCall(call);
  return answer.statusCode == 200 && TakeSignIn(answer.body);
}

bool CurrentVimeoUploader::TakeSignIn(const std::string& answer) {
  const std::optional<vimeo::SignInAnswer> read = vimeo::ReadSignInAnswer(answer);
  if (!read) return false;
  if (!read->accessToken.empty()) accessToken = read->accessToken;
  accessTokenWide = ConvertUtf8ToWide(accessToken);
  if (read->scope) grantedScope = ConvertUtf8ToWide(*read->scope);
  if (read->userId) userId = ConvertUtf8ToWide(*read->userId);
  if (read->userName) displayName = ConvertUtf8ToWide(*read->userName);
  return !accessToken.empty();
}

void CurrentVimeoUploader::SignOut() {
  accessToken.clear();
  accessTokenWide.clear();
  grantedScope.clear();
  userId.clear();
  displayName.clear();
}

// The token is checked first; the user then comes from /me.
OU_FLAG CurrentVimeoUploader::SetRefreshToken(const OU_WCHAR* token) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (token == nullptr || *token == 0) return kFlagFalse;
    SignOut();
    accessToken = ConvertWideToUtf8(FromAbi(token));
    accessTokenWide = FromAbi(token);
    const ServiceAnswer verify = Call("GET", "/oauth/verify", "");
    if (verify.statusCode == 401) SignOut();
    if (verify.statusCode != 200 || !TakeSignIn(verify.body)) return kFlagFalse;
    const ServiceAnswer me = Call("GET", "/me?fields=uri,name", "");
    if (me.statusCode == 200) TakeSignIn(vimeo::UserAsSignIn(me.body));
    return kFlagTrue;
  });
}

// ---- Limits ----

OU_FLAG CurrentVimeoUploader::GetUploadLimits(double* maxBytes, double* maxSeconds) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (maxBytes == nullptr || maxSeconds == nullptr) return kFlagFalse;
    const ServiceAnswer answer = Call("GET", "/me?fields=upload_quota", "");
    const std::optional<double> free =
        answer.statusCode == 200 ? vimeo::ReadFreeSpace(answer.body) : std::nullopt;
    if (!free) return kFlagFalse;
    *maxBytes = *free;
    *maxSeconds = 0.0;
    return kFlagTrue;
  });
}

// ---- Upload ----

OU_FLAG CurrentVimeoUploader::Upload(const OU_WCHAR* title, const OU_WCHAR* description,
                                     const OU_WCHAR* tags, const OU_WCHAR*, const OU_WCHAR* privacy,
                                     const OU_WCHAR* path) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (UploadRunning() || accessToken.empty() || path == nullptr) return kFlagFalse;
    platform::InputFile file;
    uint64_t size = 0;
    if (!file.Open(FromAbi(path)) || !file.Size(size)) return kFlagFalse;
    const auto text = [](const OU_WCHAR* value) {
      return value != nullptr ? FromAbi(value) : std::u16string();
    };
    publication.createBody =
        vimeo::CreationBody(size, text(title), text(description), text(privacy));
    publication.tagsBody = vimeo::TagsBody(text(tags));
    publication.filePath = FromAbi(path);
    publication.fileSize = size;
    videoId.clear();
    videoLink.clear();
    createdAnswer.clear();
    ClearRequest();
    const bool started = StartUploadThread(
        static_cast<BackgroundUploadProgress*>(this),
        [this](PostContext& context, int32_t* result) { return Publish(context, result); });
    return started ? kFlagTrue : kFlagFalse;
  });
}

// On the upload thread: the video, its bytes, its tags; the address only once all went well.
int32_t CurrentVimeoUploader::Publish(PostContext& context, int32_t* result) {
  // Creating the video would leave an empty one behind for a file the transfer cannot send.
  if (publication.fileSize > kLargestFileSent) {
    platform::SetLastError(platform::kErrorFileTooLarge);
    return platform::StatusFromError(platform::kErrorFileTooLarge);
  }
  int32_t status = CreateVideo(context, result);
  if (status != kStatusOk) return status;
  std::optional<vimeo::CreatedVideo> created = vimeo::ReadCreatedVideo(createdAnswer);
  UploadSession session;
  session.dialect = SessionDialect::kTus;
  session.url = created->uploadLink;
  session.filePath = publication.filePath;
  status = ResumableTransfer().Send(context, session, result);
  if (status != kStatusOk) return status;
  if (!Succeeded(result[1])) return kStatusFail;
  status = AddTags(context, result);
  if (status != kStatusOk) return status;
  context.responseText = createdAnswer;
  videoLink = created->link;
  return kStatusOk;
}

int32_t CurrentVimeoUploader::CreateVideo(PostContext& context, int32_t* result) {
  if (context.IsCancelled()) return kStatusCancelled;
  const ServiceAnswer answer = Call("POST", "/me/videos", publication.createBody, &context);
  if (!answer.sent || context.IsCancelled()) return NoAnswerStatus(context);
  result[1] = answer.statusCode;
  context.responseText = answer.body;
  const std::optional<vimeo::CreatedVideo> created = vimeo::ReadCreatedVideo(answer.body);
  if (answer.statusCode != 200 || !created) return kStatusFail;
  createdAnswer = answer.body;
  videoId = created->id;
  return kStatusOk;
}

int32_t CurrentVimeoUploader::AddTags(PostContext& context, int32_t* result) {
  if (publication.tagsBody.empty()) return kStatusOk;
  if (context.IsCancelled()) return kStatusCancelled;
  const ServiceAnswer answer =
      Call("PUT", "/videos/" + videoId + "/tags", publication.tagsBody, &context);
  if (!answer.sent || context.IsCancelled()) return NoAnswerStatus(context);
  if (Succeeded(answer.statusCode)) return kStatusOk;
  result[1] = answer.statusCode;
  context.responseText = answer.body;
  return kStatusFail;
}

void CurrentVimeoUploader::OnUploadComplete(OU_STATUS result) {
  Guarded([&] {
    if (result != kStatusOk) videoLink.clear();
  });
  ReportUploadComplete(result);
}

void CurrentVimeoUploader::GetVideoUrl(OU_WCHAR* buffer) {
  Guarded([&] {
    if (buffer == nullptr || videoLink.empty() || hostSink->IsCancelled()) return;
    CopyWhole(ConvertUtf8ToWide(videoLink), buffer);
  });
}

// ---- What the sign-in gives ----

const OU_WCHAR* CurrentVimeoUploader::GetGrantedScope() { return ToAbi(grantedScope); }
const OU_WCHAR* CurrentVimeoUploader::GetRefreshToken() { return ToAbi(accessTokenWide); }

OU_FLAG CurrentVimeoUploader::GetAccessToken(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || accessTokenWide.empty()) return kFlagFalse;
    CopyWhole(accessTokenWide, buffer);
    return kFlagTrue;
  });
}

OU_FLAG CurrentVimeoUploader::GetUserName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || userId.empty()) return kFlagFalse;
    CopyWhole(userId, buffer);
    return kFlagTrue;
  });
}

OU_FLAG CurrentVimeoUploader::GetDisplayName(OU_WCHAR* buffer) {
  return Guarded<OU_FLAG>(kFlagFalse, [&] {
    if (buffer == nullptr || displayName.empty()) return kFlagFalse;
    CopyWhole(displayName, buffer);
    return kFlagTrue;
  });
}

// Vimeo has no categories for an upload, as on the classic API.
OU_STATUS CurrentVimeoUploader::LoadCategories() { return kStatusOk; }
int32_t CurrentVimeoUploader::GetCategoryCount() { return 0; }
OU_STATUS CurrentVimeoUploader::GetCategoryId(uint32_t, OU_WCHAR*) { return kStatusOk; }
OU_STATUS CurrentVimeoUploader::GetCategoryName(uint32_t, OU_WCHAR*) { return kStatusOk; }

}  // namespace onlineupload
