// fault_matrix_test.cpp - every endpoint each uploader calls, under each transport fault that can
// happen there: the operation ends in its documented result, an upload reports its end exactly
// once, nothing hangs, nothing stays in the temporary directory after release, and the same
// uploader works again once the fault is gone. One row per (service, endpoint, fault).
#include "reliability/fault_matrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>

#include "reliability/fault_injector.h"
#include "reliability/uploader_driver.h"
#include "support/sandbox_fixture.h"

namespace onlineupload::testing {
namespace {

using enum Service;
using enum Operation;
using enum FaultKind;

// Runs each row of a table of endpoints and faults as a test of its own against a fresh sandbox. A
// test prepares an uploader, sets the fault, performs the operation under a watchdog, and compares
// the result, the HTTP status and the number of completions with the row. It then clears the fault
// and repeats the operation on the same uploader, which must now succeed. Counts of the sandbox's
// requests, taken before and after, show that the fault really met the endpoint. The uploader is
// released before the last checks, on temporary files and completions.
constexpr bool kAchieved = true;
constexpr bool kLost = false;
constexpr int32_t kOk = 0;
// The general failure code E_FAIL, which the Dailymotion channel list gives when no answer arrives
// at all.
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
// The WinINet codes here are HRESULTs: 0x8007 in the upper half, the error number in the lower.
// 12029 is 0x2EFD, which gives 0x80072EFD.
constexpr int32_t kCannotConnect = static_cast<int32_t>(0x80072EFDu);  // 12029
constexpr int32_t kTimedOut = static_cast<int32_t>(0x80072EE2u);       // 12002
constexpr int32_t kNoAddress = static_cast<int32_t>(0x80072EE5u);      // 12005: no upload host
constexpr int32_t kUntrusted = static_cast<int32_t>(0x80072F0Du);      // 12045

// ---- Endpoints: every request an uploader makes, by operation ----

// clang-format off

constexpr const char* kDmApi = "api.dailymotion.com";
// The rows keep pointers to these objects, so they must live as long as the program. The same path
// may appear under several operations, since the operation decides what the driver performs and so
// which request meets the fault.
const Endpoint kDmExchange{kDailymotion, kSignIn, "token exchange", kDmApi, 443, "/oauth/token"};
const Endpoint kDmRefresh{kDailymotion, kRestore, "token refresh", kDmApi, 443, "/oauth/token"};
const Endpoint kDmChannels{kDailymotion, kCategories, "channel list", kDmApi, 443, "/channels"};
const Endpoint kDmUploadRefresh{kDailymotion, kUpload, "refresh before upload", kDmApi, 443,
                                "/oauth/token"};
// Refusal and TLS take the host: the refresh and the upload address fail together.
const Endpoint kDmUploadApi{kDailymotion, kUpload, "API host before upload", kDmApi, 443, "/"};
// The prefix matches only the request for the upload address. The token refresh before it goes to
// /oauth/token on the same host and stays unharmed.
const Endpoint kDmUploadAddress{kDailymotion, kUpload, "upload address", kDmApi, 443,
                                "/file/upload"};
// Plain HTTP on port 80, so the matrix has no TLS row for it. The same goes for the other
// endpoints on port 80.
const Endpoint kDmUploadPost{kDailymotion, kUpload, "upload post", "upload.dailymotion.com", 80,
                             "/upload"};
// The completion hook's calls; refusal and TLS take the host from the creation on.
const Endpoint kDmCreate{kDailymotion, kUpload, "video creation", kDmApi, 443, "/videos", 0, true};
// The trailing slash matters: "/video/" does not match the creation's "/videos", so the first
// match after the transfer is the properties call.
const Endpoint kDmProperties{kDailymotion, kUpload, "video properties", kDmApi, 443, "/video/", 0,
                             true};
// Same prefix as the properties call, told apart by order alone: skip 1 lets that call through and
// hits the next one. A change in the hook's order of calls would make this row test another
// request.
const Endpoint kDmTags{kDailymotion, kUpload, "video tags", kDmApi, 443, "/video/", 1, true};

constexpr const char* kFbGraph = "graph.facebook.com";
const Endpoint kFbExchange{kFacebook, kSignIn, "token exchange", kFbGraph, 443,
                           "/oauth/access_token"};
const Endpoint kFbLimits{kFacebook, kLimits, "upload limits", kFbGraph, 443, "/me"};
const Endpoint kFbUploadPost{kFacebook, kUpload, "upload post", "graph-video.facebook.com", 443,
                             "/me/videos"};

constexpr const char* kViSite = "vimeo.com";
constexpr const char* kViRest = "/api/rest/v2/";
// The request token is fetched while the authorisation address is made, so this fault shows in
// GetAuthorizeUrl and not in the sign-in that follows.
const Endpoint kViRequestToken{kVimeo, kAuthorize, "request token", kViSite, 443,
                               "/oauth/request_token"};
const Endpoint kViAccessToken{kVimeo, kSignIn, "access token", kViSite, 443, "/oauth/access_token"};
const Endpoint kViQuota{kVimeo, kLimits, "quota", kViSite, 80, kViRest};
// Host, port and path are those of the quota. Only the operation differs, and with skip 0 the
// first REST call of the upload meets the fault.
const Endpoint kViTicket{kVimeo, kUpload, "upload ticket", kViSite, 80, kViRest};
const Endpoint kViUploadPost{kVimeo, kUpload, "upload post", "upload.vimeo.com", 80, "/upload"};
// The completion hook's calls, in their order; refusal takes the host from the completion on.
const Endpoint kViComplete{kVimeo, kUpload, "ticket completion", kViSite, 80, kViRest, 0, true};
// The REST calls share one path, so skip is the position after the transfer: completion 0, title
// 1, description 2, tags 3, privacy 4. The ticket call comes before the transfer and does not
// count, because afterTransfer sets the fault later.
const Endpoint kViTitle{kVimeo, kUpload, "title", kViSite, 80, kViRest, 1, true};
const Endpoint kViDescription{kVimeo, kUpload, "description", kViSite, 80, kViRest, 2, true};
const Endpoint kViTags{kVimeo, kUpload, "tags", kViSite, 80, kViRest, 3, true};
const Endpoint kViPrivacy{kVimeo, kUpload, "privacy", kViSite, 80, kViRest, 4, true};

constexpr const char* kYtAccounts = "accounts.google.com";
constexpr const char* kYtData = "gdata.youtube.com";
const Endpoint kYtExchange{kYouTube, kSignIn, "token exchange", kYtAccounts, 443,
                           "/o/oauth2/token"};
// The second request of the sign-in goes to another host than the token exchange, so even refusal
// and TLS faults leave the exchange working here.
const Endpoint kYtProfile{kYouTube, kSignIn, "profile", kYtData, 443, "/feeds/api/users/default"};
const Endpoint kYtRefresh{kYouTube, kRestore, "token refresh", kYtAccounts, 443, "/o/oauth2/token"};
const Endpoint kYtTokenInfo{kYouTube, kTokenLifetime, "token information", "www.googleapis.com",
                            443, "/oauth2/v1/tokeninfo"};
// Shares its host with the profile but not its port. The port keeps the two apart when requests
// are counted and when the host is redirected.
const Endpoint kYtCategories{kYouTube, kCategories, "category list", kYtData, 80,
                             "/schemas/2007/categories.cat"};
const Endpoint kYtUploadRefresh{kYouTube, kUpload, "refresh before upload", kYtAccounts, 443,
                                "/o/oauth2/token"};
const Endpoint kYtUploadPost{kYouTube, kUpload, "upload post", "uploads.gdata.youtube.com", 443,
                             "/feeds/api/users/default/uploads"};
const Endpoint kYtCreatePlaylist{kYouTube, kCreatePlaylist, "playlist creation", kYtData, 443,
                                 "/feeds/api/users/default/playlists"};
// The lookup runs over plain HTTP and under the user's name, while the creation uses HTTPS and
// "default". A fault here therefore leaves the creation request itself alone.
const Endpoint kYtFindPlaylist{kYouTube, kFindPlaylist, "playlist lookup", kYtData, 80,
                               "/feeds/api/users/demouser/playlists"};
const Endpoint kYtAddToPlaylist{kYouTube, kAddToPlaylist, "playlist entry", kYtData, 443,
                                "/feeds/api/playlists/"};

// clang-format on

// ---- The matrix: what each fault at each endpoint ends in ----
//
// result: the operation's flag or status (an upload: its completion's status); achieved: what
// the operation is for came about (see Row); HTTP: an upload's GetUploadHttpStatus.
// A garbled or cut answer comes after the service has acted, a 500 or a stall before.

// clang-format off
const Row kRows[] = {
    // endpoint          fault         result           achieved   HTTP
    {&kDmExchange,       kRefused,     1,               kLost},
    {&kDmExchange,       kServerError, 1,               kLost},
    {&kDmExchange,       kGarbage,     1,               kLost},
    {&kDmExchange,       kTruncated,   1,               kLost},
    {&kDmExchange,       kStalled,     1,               kLost},
    {&kDmExchange,       kTls,         1,               kLost},
    {&kDmRefresh,        kRefused,     0,               kLost},
    {&kDmRefresh,        kServerError, 0,               kLost},
    {&kDmRefresh,        kGarbage,     0,               kLost},
    {&kDmRefresh,        kTruncated,   0,               kLost},
    {&kDmRefresh,        kStalled,     0,               kLost},
    {&kDmRefresh,        kTls,         0,               kLost},
    {&kDmChannels,       kRefused,     kFail,           kLost},
    {&kDmChannels,       kServerError, kOk,             kLost},
    {&kDmChannels,       kGarbage,     kOk,             kLost},
    {&kDmChannels,       kTruncated,   kOk,             kLost},
    {&kDmChannels,       kStalled,     kFail,           kLost},
    {&kDmChannels,       kTls,         kFail,           kLost},
    // A failed refresh leaves the earlier access token, which still works.
    {&kDmUploadRefresh,  kServerError, kOk,             kAchieved, 200},
    {&kDmUploadRefresh,  kGarbage,     kOk,             kAchieved, 200},
    {&kDmUploadRefresh,  kTruncated,   kOk,             kAchieved, 200},
    {&kDmUploadRefresh,  kStalled,     kOk,             kAchieved, 200},
    {&kDmUploadApi,      kRefused,     kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadApi,      kTls,         kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadAddress,  kServerError, kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadAddress,  kGarbage,     kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadAddress,  kTruncated,   kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadAddress,  kStalled,     kNoAddress,      kLost,     kNoAnswer},
    {&kDmUploadPost,     kRefused,     kCannotConnect,  kLost,     kNoAnswer},
    {&kDmUploadPost,     kServerError, kOk,             kLost,     500},
    {&kDmUploadPost,     kGarbage,     kOk,             kLost,     200},
    {&kDmUploadPost,     kTruncated,   kOk,             kLost,     200},
    {&kDmUploadPost,     kDropped,     kAbortedOrReset, kLost,     kNoAnswer},
    {&kDmUploadPost,     kStalled,     kTimedOut,       kLost,     kNoAnswer},
    // The hook's failures do not change the transfer's status; without a video no address.
    {&kDmCreate,         kRefused,     kOk,             kLost,     200},
    {&kDmCreate,         kServerError, kOk,             kLost,     200},
    {&kDmCreate,         kGarbage,     kOk,             kLost,     200},
    {&kDmCreate,         kTruncated,   kOk,             kLost,     200},
    {&kDmCreate,         kStalled,     kOk,             kLost,     200},
    {&kDmCreate,         kTls,         kOk,             kLost,     200},
    {&kDmProperties,     kServerError, kOk,             kAchieved, 200},
    {&kDmProperties,     kGarbage,     kOk,             kAchieved, 200},
    {&kDmProperties,     kTruncated,   kOk,             kAchieved, 200},
    {&kDmProperties,     kStalled,     kOk,             kAchieved, 200},
    {&kDmTags,           kServerError, kOk,             kAchieved, 200},
    {&kDmTags,           kGarbage,     kOk,             kAchieved, 200},
    {&kDmTags,           kTruncated,   kOk,             kAchieved, 200},
    {&kDmTags,           kStalled,     kOk,             kAchieved, 200},

    {&kFbExchange,       kRefused,     1,               kLost},
    {&kFbExchange,       kServerError, 1,               kLost},
    {&kFbExchange,       kGarbage,     1,               kLost},
    {&kFbExchange,       kTruncated,   1,               kLost},
    {&kFbExchange,       kStalled,     1,               kLost},
    {&kFbExchange,       kTls,         1,               kLost},
    {&kFbLimits,         kRefused,     0,               kLost},
    {&kFbLimits,         kServerError, 0,               kLost},
    {&kFbLimits,         kGarbage,     0,               kLost},
    {&kFbLimits,         kTruncated,   0,               kLost},
    {&kFbLimits,         kStalled,     0,               kLost},
    {&kFbLimits,         kTls,         0,               kLost},
    {&kFbUploadPost,     kRefused,     kCannotConnect,  kLost,     kNoAnswer},
    {&kFbUploadPost,     kServerError, kOk,             kLost,     500},
    {&kFbUploadPost,     kGarbage,     kOk,             kLost,     200},
    {&kFbUploadPost,     kTruncated,   kOk,             kLost,     200},
    {&kFbUploadPost,     kDropped,     kAbortedOrReset, kLost,     kNoAnswer},
    {&kFbUploadPost,     kStalled,     kTimedOut,       kLost,     kNoAnswer},
    {&kFbUploadPost,     kTls,         kUntrusted,      kLost,     kNoAnswer},

    {&kViRequestToken,   kRefused,     1,               kLost},
    {&kViRequestToken,   kServerError, 1,               kLost},
    {&kViRequestToken,   kGarbage,     1,               kLost},
    {&kViRequestToken,   kTruncated,   1,               kLost},
    {&kViRequestToken,   kStalled,     1,               kLost},
    {&kViRequestToken,   kTls,         1,               kLost},
    {&kViAccessToken,    kRefused,     1,               kLost},
    {&kViAccessToken,    kServerError, 1,               kLost},
    {&kViAccessToken,    kGarbage,     1,               kLost},
    {&kViAccessToken,    kTruncated,   1,               kLost},
    {&kViAccessToken,    kStalled,     1,               kLost},
    {&kViAccessToken,    kTls,         1,               kLost},
    {&kViQuota,          kRefused,     0,               kLost},
    {&kViQuota,          kServerError, 0,               kLost},
    {&kViQuota,          kGarbage,     0,               kLost},
    {&kViQuota,          kTruncated,   0,               kLost},
    {&kViQuota,          kStalled,     0,               kLost},
    // Without a ticket Upload returns 0: no thread, no completion.
    {&kViTicket,         kRefused,     kNotStarted,     kLost,     kNoAnswer},
    {&kViTicket,         kServerError, kNotStarted,     kLost,     kNoAnswer},
    {&kViTicket,         kGarbage,     kNotStarted,     kLost,     kNoAnswer},
    {&kViTicket,         kTruncated,   kNotStarted,     kLost,     kNoAnswer},
    {&kViTicket,         kStalled,     kNotStarted,     kLost,     kNoAnswer},
    // The upload's answer is not read: a file that arrived whole becomes the video.
    {&kViUploadPost,     kRefused,     kCannotConnect,  kLost,     kNoAnswer},
    {&kViUploadPost,     kServerError, kOk,             kLost,     500},
    {&kViUploadPost,     kGarbage,     kOk,             kAchieved, 200},
    {&kViUploadPost,     kTruncated,   kOk,             kAchieved, 200},
    {&kViUploadPost,     kDropped,     kAbortedOrReset, kLost,     kNoAnswer},
    {&kViUploadPost,     kStalled,     kTimedOut,       kLost,     kNoAnswer},
    {&kViComplete,       kRefused,     kOk,             kLost,     200},
    {&kViComplete,       kServerError, kOk,             kLost,     200},
    {&kViComplete,       kGarbage,     kOk,             kLost,     200},
    {&kViComplete,       kTruncated,   kOk,             kLost,     200},
    {&kViComplete,       kStalled,     kOk,             kLost,     200},
    {&kViTitle,          kServerError, kOk,             kAchieved, 200},
    {&kViTitle,          kGarbage,     kOk,             kAchieved, 200},
    {&kViTitle,          kTruncated,   kOk,             kAchieved, 200},
    {&kViTitle,          kStalled,     kOk,             kAchieved, 200},
    {&kViDescription,    kServerError, kOk,             kAchieved, 200},
    {&kViDescription,    kGarbage,     kOk,             kAchieved, 200},
    {&kViDescription,    kTruncated,   kOk,             kAchieved, 200},
    {&kViDescription,    kStalled,     kOk,             kAchieved, 200},
    {&kViTags,           kServerError, kOk,             kAchieved, 200},
    {&kViTags,           kGarbage,     kOk,             kAchieved, 200},
    {&kViTags,           kTruncated,   kOk,             kAchieved, 200},
    {&kViTags,           kStalled,     kOk,             kAchieved, 200},
    {&kViPrivacy,        kServerError, kOk,             kAchieved, 200},
    {&kViPrivacy,        kGarbage,     kOk,             kAchieved, 200},
    {&kViPrivacy,        kTruncated,   kOk,             kAchieved, 200},
    {&kViPrivacy,        kStalled,     kOk,             kAchieved, 200},

    {&kYtExchange,       kRefused,     1,               kLost},
    {&kYtExchange,       kServerError, 1,               kLost},
    {&kYtExchange,       kGarbage,     1,               kLost},
    {&kYtExchange,       kTruncated,   1,               kLost},
    {&kYtExchange,       kStalled,     1,               kLost},
    {&kYtExchange,       kTls,         1,               kLost},
    // Signed in, but without the profile: no user name.
    {&kYtProfile,        kRefused,     1,               kLost},
    {&kYtProfile,        kServerError, 1,               kLost},
    {&kYtProfile,        kGarbage,     1,               kLost},
    {&kYtProfile,        kTruncated,   1,               kLost},
    {&kYtProfile,        kStalled,     1,               kLost},
    {&kYtProfile,        kTls,         1,               kLost},
    {&kYtRefresh,        kRefused,     0,               kLost},
    {&kYtRefresh,        kServerError, 0,               kLost},
    {&kYtRefresh,        kGarbage,     0,               kLost},
    {&kYtRefresh,        kTruncated,   0,               kLost},
    {&kYtRefresh,        kStalled,     0,               kLost},
    {&kYtRefresh,        kTls,         0,               kLost},
    {&kYtTokenInfo,      kRefused,     -1,              kLost},
    {&kYtTokenInfo,      kServerError, -1,              kLost},
    {&kYtTokenInfo,      kGarbage,     -1,              kLost},
    {&kYtTokenInfo,      kTruncated,   -1,              kLost},
    {&kYtTokenInfo,      kStalled,     -1,              kLost},
    {&kYtTokenInfo,      kTls,         -1,              kLost},
    {&kYtCategories,     kRefused,     0,               kLost},
    {&kYtCategories,     kServerError, 0,               kLost},
    {&kYtCategories,     kGarbage,     0,               kLost},
    {&kYtCategories,     kTruncated,   0,               kLost},
    {&kYtCategories,     kStalled,     0,               kLost},
    // A failed refresh leaves the earlier access token, which still works.
    {&kYtUploadRefresh,  kRefused,     kOk,             kAchieved, 201},
    {&kYtUploadRefresh,  kServerError, kOk,             kAchieved, 201},
    {&kYtUploadRefresh,  kGarbage,     kOk,             kAchieved, 201},
    {&kYtUploadRefresh,  kTruncated,   kOk,             kAchieved, 201},
    {&kYtUploadRefresh,  kStalled,     kOk,             kAchieved, 201},
    {&kYtUploadRefresh,  kTls,         kOk,             kAchieved, 201},
    {&kYtUploadPost,     kRefused,     kCannotConnect,  kLost,     kNoAnswer},
    {&kYtUploadPost,     kServerError, kOk,             kLost,     500},
    {&kYtUploadPost,     kGarbage,     kOk,             kLost,     201},
    {&kYtUploadPost,     kTruncated,   kOk,             kLost,     201},
    {&kYtUploadPost,     kDropped,     kAbortedOrReset, kLost,     kNoAnswer},
    {&kYtUploadPost,     kStalled,     kTimedOut,       kLost,     kNoAnswer},
    {&kYtUploadPost,     kTls,         kUntrusted,      kLost,     kNoAnswer},
    // An answer without an id leads to the lookup, which finds a playlist the service made.
    {&kYtCreatePlaylist, kRefused,     0,               kLost},
    {&kYtCreatePlaylist, kServerError, 0,               kLost},
    {&kYtCreatePlaylist, kGarbage,     1,               kAchieved},
    {&kYtCreatePlaylist, kTruncated,   1,               kAchieved},
    {&kYtCreatePlaylist, kStalled,     0,               kLost},
    {&kYtCreatePlaylist, kTls,         0,               kLost},
    {&kYtFindPlaylist,   kRefused,     0,               kLost},
    {&kYtFindPlaylist,   kServerError, 0,               kLost},
    {&kYtFindPlaylist,   kGarbage,     0,               kLost},
    {&kYtFindPlaylist,   kTruncated,   0,               kLost},
    {&kYtFindPlaylist,   kStalled,     0,               kLost},
    // Only the status counts: a garbled or cut answer to an addition that happened is success.
    {&kYtAddToPlaylist,  kRefused,     0,               kLost},
    {&kYtAddToPlaylist,  kServerError, 0,               kLost},
    {&kYtAddToPlaylist,  kGarbage,     1,               kAchieved},
    {&kYtAddToPlaylist,  kTruncated,   1,               kAchieved},
    {&kYtAddToPlaylist,  kStalled,     0,               kLost},
    {&kYtAddToPlaylist,  kTls,         0,               kLost},
};
// clang-format on

// Ends the sandbox when an operation outlasts its time, so that a stalled exchange lets go and
// the test reports the hang instead of waiting for ever.
class HangGuard {
 public:
  // Starts the watch at once. The thread uses the mutex, the condition variable and both flags, so
  // they must be initialised before it; the order of the members ensures that.
  HangGuard(sandbox::Sandbox& sandbox, uint32_t limitMs)
      : watcher([this, &sandbox, limitMs] {
          std::unique_lock<std::mutex> lock(mutex);
          // The predicate makes spurious wake-ups harmless and also catches a Release that came
          // before the wait began. False means that the time ran out with the operation still
          // going.
          if (ended.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return done; }))
            return;
          fired = true;
          ADD_FAILURE() << "the operation did not end within " << limitMs << " ms";
          // Runs with the mutex still held, so Release cannot return before the sandbox has been
          // stopped. The sandbox must therefore outlive the guard.
          sandbox.Stop();
        }) {}
  // Covers a test body left early. Destroying a thread that is still joinable would end the whole
  // program.
  ~HangGuard() { Release(); }

  // Ends the watch; true when the operation had hung.
  bool Release() {
    {
      // Set under the mutex, so that the watcher cannot check the flag, miss the notification and
      // then sleep through the full limit.
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    ended.notify_all();
    // A second call, such as the destructor's after an explicit Release, finds the thread already
    // joined and returns the same answer.
    if (watcher.joinable()) watcher.join();
    // Read without the lock, which is sound because the join has ended the only thread that writes
    // it.
    return fired;
  }

 private:
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  bool fired = false;
  // Must stay the last member: members are initialised in the order of declaration, and the thread
  // starts using the others as soon as it is constructed.
  std::thread watcher;
};

// The decimal part is written before std::hex takes effect. E_FAIL comes out as "-2147467259
// (0x80004005)", which can be compared both with a log and with the constants above.
std::string Hex(int32_t value) {
  std::ostringstream text;
  text << value << " (0x" << std::hex << std::uppercase << static_cast<uint32_t>(value) << ")";
  return text.str();
}

// These two faults redirect the connection of the whole host and port, so they know neither path
// nor skip and let nothing reach the sandbox.
bool HostWide(FaultKind fault) { return fault == kRefused || fault == kTls; }

// Throws if the directory itself is gone, so a missing directory fails the test rather than
// passing as empty.
bool IsEmptyDirectory(const std::string& path) {
  return std::filesystem::is_empty(std::filesystem::path(path));
}

class FaultMatrix : public ::testing::TestWithParam<Row> {
 protected:
  // The sandbox starts here and not in the constructor because ASSERT_TRUE can only be used in a
  // function returning void. After a fatal failure in SetUp, GoogleTest does not run the test
  // body.
  void SetUp() override {
    session = std::make_unique<SandboxSession>();
    ASSERT_TRUE(session->Started()) << "the sandbox did not start";
  }
  // Ends the session before the fixture's directories are destroyed.
  void TearDown() override { session.reset(); }
  sandbox::Sandbox& Sandbox() { return session->Sandbox(); }

  // Requests to the endpoint's host and port (and path, unless anyPath) from the from-th on.
  size_t RequestsTo(const Endpoint& endpoint, size_t from, bool anyPath) {
    // Works on a copy of the list, so requests that arrive during the loop do not disturb it.
    const std::vector<sandbox::Request> requests = Sandbox().Requests();
    size_t count = 0;
    for (size_t i = from; i < requests.size(); ++i) {
      const sandbox::Request& request = requests[i];
      // Each comparison adds 0 or 1. The scheme stands in for the port: an endpoint on 443 counts
      // only secure requests and one on 80 only plain ones, so the profile and the category list
      // on gdata.youtube.com are not mixed up.
      count += request.Host() == endpoint.host && request.secure == (endpoint.port == 443) &&
               (anyPath || request.path.starts_with(endpoint.path));
    }
    return count;
  }

  // Null until SetUp and again after TearDown, so Sandbox() may only be called between the two.
  std::unique_ptr<SandboxSession> session;
  TemporaryDirectory files;
  TemporaryDirectory temporary;  // the uploaders' temporary directory
};

// Two runs on one uploader, first with the fault and then without. The inner block ends the
// driver's life, so that the last checks see what is left after the release.
TEST_P(FaultMatrix, EndsInTheDocumentedResult) {
  const Row& row = GetParam();
  const Endpoint& endpoint = *row.endpoint;
  const Operation operation = endpoint.operation;
  // Declared before the driver, so it outlives it. A TLS fault starts its server here, while the
  // connection settings stay untouched until Apply.
  FaultInjector injector(Sandbox(), endpoint, row.fault);
  // Set before the driver exists and kept to the end of the test, so that the uploader's temporary
  // files land in a directory the test can inspect.
  ScopedEnvironment temporaryFiles("TMPDIR", temporary.Path());
  // While the fault is on: long enough that a loaded machine (CI runs every suite at once) does
  // not stall by itself. The run after it has the default time-out.
  auto stallTimeout = std::make_unique<ScopedEnvironment>("ONLINEUPLOAD_STALL_TIMEOUT_MS", "2000");
  // Outlives the driver, so a completion reported during the release would still be counted at the
  // end.
  MatrixSink sink;
  int uploadsStarted = 0;
  {
    UploaderDriver driver(endpoint.service, Sandbox(), sink, files);
    // Runs before the fault is set, so that the steps leading up to the operation are not hit by
    // it.
    driver.Prepare(operation);
    // A fatal assertion in a called function leaves only that function. Without this check the
    // test would go on with an uploader that is not ready.
    if (HasFatalFailure()) return;
    // Completions recorded up to here belong to the preparation and are subtracted below.
    const size_t completionsBefore = sink.CompletionResults().size();

    // Atomic because, for a hook's endpoint, the upload thread writes it through the sink's
    // callback.
    std::atomic<size_t> faultFrom{0};  // the first request the fault may meet
    const auto apply = [&] {
      // Taken before the fault is set. In the other order, a request arriving in between could
      // meet the fault and yet be missing from the count.
      faultFrom = Sandbox().Requests().size();
      injector.Apply();
    };
    if (endpoint.afterTransfer) {
      // The callback holds references to local variables of this test. It runs during Perform
      // below, while they are all alive.
      sink.OnceAfterFileEnd(apply);
    } else {
      apply();
    }
    // Twice the driver's own limit, so that this watch is the last resort. It starts after the
    // fault is set and covers only the faulty run.
    HangGuard guard(Sandbox(), 2 * UploaderDriver::kHangLimitMs);
    const int32_t result = driver.Perform(operation);
    // Release must come first: with the operands swapped, a hang seen by the driver would skip it
    // and leave the watcher running.
    const bool hung = guard.Release() || driver.Hung();
    // Done before the early return and before the second run, and harmless when the fault was
    // never applied.
    injector.Clear();
    if (hung) return;  // the sandbox was stopped to end it

    // The fault met the endpoint's request: a refusal or TLS failure let none reach the
    // sandbox; a fault of its table found its request behind the skipped ones.
    if (HostWide(row.fault)) {
      // Counts any path, since the whole host is redirected. Starting at faultFrom matters for the
      // hook's endpoints, whose host has rightly been asked before the transfer.
      EXPECT_EQ(RequestsTo(endpoint, faultFrom, true), 0u) << "a request got through";
    } else {
      // Guards against a row that passes without testing anything. With skip 3 at least four
      // matching requests are needed: three let through and one that met the fault.
      EXPECT_GT(RequestsTo(endpoint, faultFrom, false), endpoint.skip)
          << "the fault met no request of the endpoint";
    }
    EXPECT_TRUE(ResultMatches(row.result, result)) << "result " << Hex(result);
    // Checked apart from the result because the two can differ: a Facebook upload answered with
    // 500 ends in kOk, yet no video came of it.
    EXPECT_EQ(driver.Achieved(operation), row.achieved);
    // The flag is 1 in failed sign-ins too, as it says that the redirect carried a code and not
    // that the exchange worked.
    if (operation == kSignIn) {
      EXPECT_EQ(driver.SignedInFlag(), 1) << "a code was handed over";
    }
    // Rows of other operations keep the default kNotAnUpload and are not asked. kNoAnswer is a
    // real expectation and is compared.
    if (row.httpStatus != kNotAnUpload) {
      EXPECT_EQ(driver.HttpStatus(), row.httpStatus);
    }
    if (operation == kUpload) {
      const std::vector<int32_t> completions = sink.CompletionResults();
      // Exactly one completion per upload that started, whether it failed or not. Without a Vimeo
      // ticket no upload starts, so the number must be 0.
      EXPECT_EQ(completions.size() - completionsBefore, row.result == kNotStarted ? 0u : 1u);
    }

    // The same uploader again, the fault gone.
    stallTimeout.reset();
    // Only a sign-in is prepared afresh. The other operations go on from the state the faulty run
    // left behind, which is what this half puts to the test.
    if (operation == kSignIn) driver.Prepare(operation);
    // Taken after the preparation, so that its requests cannot pass for those of the second run.
    const size_t againFrom = Sandbox().Requests().size();
    const int32_t again = driver.Perform(operation);
    // The endpoint must be asked again, so a success that never reached it does not count as
    // recovery.
    EXPECT_GT(RequestsTo(endpoint, againFrom, false), endpoint.skip) << "the endpoint was asked";
    // Compared with the operation's normal result and not with the row's, which describes the
    // faulty run.
    EXPECT_TRUE(ResultMatches(driver.SuccessResult(operation), again)) << "again " << Hex(again);
    EXPECT_TRUE(driver.Achieved(operation)) << "the operation works again";
    // Read here because the driver is gone after the block.
    uploadsStarted = driver.UploadsStarted();
  }
  EXPECT_TRUE(IsEmptyDirectory(temporary.Path())) << "a temporary file outlived its uploader";
  // Covers the whole test, so completions from the release would show as a surplus. If the faulty
  // run started no upload and the second started one, the total must be 1.
  EXPECT_EQ(sink.CompletionResults().size(), static_cast<size_t>(uploadsStarted))
      << "one OnUploadComplete per started upload, none after the release";
}

// Each row becomes a separate test, so one failure does not hide the rest. GoogleTest requires
// unique names, so a pair of endpoint and fault may appear only once, and endpoints of one service
// need different names.
INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return RowName(info.param);
                         });

}  // namespace
}  // namespace onlineupload::testing
