// file_stream.h - sends a file's bytes as part of a request body in timed blocks, reporting the
// progress, rate and time left of the upload.
#pragma once

#include <cstdint>
#include <string>

#include "net/post_context.h"
#include "platform/files.h"
#include "platform/http.h"

namespace onlineupload {

inline constexpr uint32_t kMinBlockSize = 32768;
inline constexpr uint32_t kMaxBlockSize = 16777216;

// The files' bytes across one upload: sent so far, and their sum.
struct FileTotals {
  uint32_t sent = 0;
  uint32_t bytes = 0;
};

// Where one file's stream starts and what it knows of the rate.
struct FileStreamStart {
  uint32_t fileSize = 0;    // the size taken when the upload began: never more is sent
  uint32_t fileOffset = 0;  // the file is positioned there; its bytes before it count as sent
  uint32_t* rateEstimate;   // bytes per tick; updated when the file is through
};

// Writes the file's bytes from start.fileOffset to its size onto http in blocks that grow or
// shrink with the time a write takes, tells the sink of the progress (before the first block, at
// most once per tick, and at the end) and asks it between blocks whether to stop: 0, the
// cancellation, or the transport's failure. The rate counts only this stream's bytes and time.
int32_t StreamFile(PostContext& context, platform::HttpRequest& http,
                   const std::u16string& filePath, platform::InputFile& file,
                   const FileStreamStart& start, FileTotals& totals);

}  // namespace onlineupload
