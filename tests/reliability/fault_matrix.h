// fault_matrix.h - the vocabulary of the fault matrix: services, operations, the endpoints they
// call, the faults injected there and the result each row expects.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace onlineupload::testing {

enum class Service { kDailymotion, kFacebook, kVimeo, kYouTube };

// One call of the uploader interface (an upload: Upload, then the end of its thread).
enum class Operation {
  kAuthorize,       // GetAuthorizeUrl (Vimeo fetches a request token for it)
  kSignIn,          // HandleRedirect with the address (YouTube: the page title) after consent
  kRestore,         // SetRefreshToken with a stored refresh token, on a fresh uploader
  kLimits,          // GetUploadLimits
  kCategories,      // LoadCategories
  kTokenLifetime,   // GetTokenLifetime of the current access token
  kUpload,          // Upload of a small file, then WaitForUpload
  kCreatePlaylist,  // CreatePlaylist
  kFindPlaylist,    // CreatePlaylist whose creation answer names no playlist: the lookup by title
  kAddToPlaylist,   // AddToPlaylist of an uploaded video
};

enum class FaultKind {
  kRefused,      // nothing listens where the host's connection goes
  kServerError,  // 500 with an error page instead of the service's answer
  kGarbage,      // the service acts, its answer's body replaced by bytes that are no answer
  kTruncated,    // the service acts, its answer ends (connection closed) after 10 body bytes
  kDropped,      // the connection closes after 1000 bytes of the upload's body
  kStalled,      // the peer stops reading and never answers
  kTls,          // the host's certificate comes from a CA the bundle does not hold
};

// Where a fault waits: the requests to host:port whose path starts with path, after skip such
// requests have gone through unharmed. Refused and TLS faults take the whole host:port.
struct Endpoint {
  Service service;
  Operation operation;
  const char* name;  // as the documentation calls it
  const char* host;
  uint16_t port;  // 443: HTTPS; 80: plain HTTP
  const char* path;
  unsigned skip = 0;
  // A completion hook's call: the fault is set once the file is sent, so that the calls before
  // the transfer are not hit.
  bool afterTransfer = false;
};

// What a row may expect besides exact values. Results:
inline constexpr int32_t kNotStarted = INT32_MIN;  // Upload returned 0: no thread, no completion
inline constexpr int32_t kAbortedOrReset = INT32_MIN + 1;  // 0x80072EFE or 0x80072EFF
inline constexpr int32_t kSeconds = INT32_MIN + 2;         // any positive number of seconds
// HTTP statuses:
inline constexpr int32_t kNoAnswer = -1;  // GetUploadHttpStatus while no answer has come
inline constexpr int32_t kNotAnUpload = INT32_MIN + 3;  // not asked

struct Row {
  const Endpoint* endpoint;
  FaultKind fault;
  // The operation's flag or status; for an upload the status of its one OnUploadComplete (and
  // of WaitForUpload).
  int32_t result;
  // What the operation is for came about: a working sign-in (YouTube: with its profile), a
  // request token the consent page takes, limits written, categories loaded, a lifetime, a
  // published video's page address, a playlist of that title, the video in the playlist.
  bool achieved;
  int32_t httpStatus = kNotAnUpload;  // an upload's GetUploadHttpStatus afterwards
};

const char* ServiceName(Service service);
const char* FaultName(FaultKind fault);
// Whether value is what expected stands for.
bool ResultMatches(int32_t expected, int32_t value);
// Rows in test messages: "youtube upload post, stalled".
void PrintTo(const Row& row, std::ostream* out);
// A readable row name for the test list, e.g. "youtube_upload_post_stalled".
std::string RowName(const Row& row);

}  // namespace onlineupload::testing
