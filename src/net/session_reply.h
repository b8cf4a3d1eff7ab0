// session_reply.h - what one answer of an upload session means for the transfer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace onlineupload {

struct SessionReply {
  enum class Kind {
    kComplete,  // the session holds the whole file
    kOffset,    // it holds the bytes before offset; the rest follows from there
    kRetry,     // a passing failure: ask for the offset after a wait
    kResync,    // the offset sent was not the session's: ask for it at once
    kGone,      // the session is no more; a new one starts from the first byte
    kExpired,   // 401: the credentials expired; fresh ones, then ask for the offset
    kRefused,   // the service refused: the upload ends with this answer
  };
  Kind kind = Kind::kRefused;
  uint64_t offset = 0;                   // for kOffset
  std::optional<uint32_t> retryAfterMs;  // the service's own wait, when it named one
  std::optional<std::string> newUrl;     // the session moved (Google's Location on a 308)
};

}  // namespace onlineupload
