// file_stream.cpp - sends a file's bytes as part of a request body in timed blocks, reporting the
// progress, rate and time left of the upload.
#include "net/file_stream.h"

#include <algorithm>

#include "base/abi_text.h"
#include "base/status.h"
#include "net/file_body_source.h"
#include "net/transfer_estimate.h"
#include "platform/clock.h"
#include "platform/errors.h"

namespace onlineupload {
namespace {

uint32_t CurrentTick() { return TickFromMilliseconds(platform::TickCountMs()); }

}  // namespace

int32_t StreamFile(PostContext& context, platform::HttpRequest& http,
                   const std::u16string& filePath, platform::InputFile& file,
                   const FileStreamStart& start, FileTotals& totals) {
  UploadProgress& sink = *context.sink;
  const OU_WCHAR* path = ToAbi(filePath);
  const uint32_t fileSize = start.fileSize;
  uint32_t rate = *start.rateEstimate;
  uint32_t fileSent = std::min(start.fileOffset, fileSize);
  uint32_t streamed = 0;
  const uint32_t startTick = CurrentTick();
  uint32_t lastTick = startTick;

  // A block is a count of bytes: the transport asks the file for them a piece at a time,
  // straight into its own send buffer.
  FileBodySource fileSource(file);
  const platform::HttpBodySource readFile = [&fileSource](void* buffer, uint32_t length,
                                                          uint32_t& filled) {
    return fileSource.Fill(buffer, length, filled);
  };
  uint32_t blockSize = kMinBlockSize;
  uint32_t fileLeft = TicksLeft(fileSize - fileSent, rate);
  uint32_t totalLeft = TicksLeft(totals.bytes - fileSent, rate);
  sink.OnFileProgress(path, fileSent, fileSize, fileLeft, totals.sent, totals.bytes, totalLeft,
                      rate);
  if (context.IsCancelled()) return kStatusCancelled;

  for (;;) {
    const uint32_t wanted = std::min(blockSize, fileSize - fileSent);
    const uint32_t writeStart = platform::TickCountMs();
    uint32_t written = 0;
    if (wanted > 0 && !http.WriteFrom(readFile, wanted, written))
      return platform::LastErrorStatus();
    const uint32_t writeMilliseconds = platform::TickCountMs() - writeStart;
    if (written == 0) {
      *start.rateEstimate = rate;
      sink.OnFileProgress(path, fileSize, fileSize, fileLeft, totals.sent, totals.bytes, totalLeft,
                          rate);
      return kStatusOk;
    }
    blockSize = AdaptBlockSize(blockSize, writeMilliseconds, kMinBlockSize, kMaxBlockSize);
    totals.sent += written;
    fileSent += written;
    streamed += written;

    const uint32_t tick = CurrentTick();
    if (tick != lastTick) {
      const uint32_t elapsed = tick - startTick;
      if (elapsed != 0) rate = streamed / elapsed;
      fileLeft = TicksLeft(fileSize - fileSent, rate);
      totalLeft = TicksLeft(totals.bytes - totals.sent, rate);
      sink.OnFileProgress(path, fileSent, fileSize, fileLeft, totals.sent, totals.bytes, totalLeft,
                          rate);
      lastTick = tick;
    }
    if (context.IsCancelled()) return kStatusCancelled;
  }
}

}  // namespace onlineupload
