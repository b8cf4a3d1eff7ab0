// console_progress.h - the command's progress sink: a bar on stderr (plain lines when stderr is
// not a terminal), Ctrl-C as cancellation, an optional rate limit.
#pragma once

#include <onlineupload/onlineupload.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace cli {

// One upload's figures: the bytes as the library reports them, the rate and time left as the
// command measured them (absent until measured).
struct ProgressFigures {
  uint64_t sent = 0;
  uint64_t total = 0;
  std::optional<uint64_t> bytesPerSecond;
  std::optional<uint64_t> secondsLeft;
};

// "  42% [########            ]  12.3 MiB / 30.0 MiB  4.1 MiB/s  ETA 0:04", width given for the
// bar itself; "--" for a rate or time not yet measured.
std::string ProgressLine(const ProgressFigures& figures, int barWidth);
std::string ByteSize(uint64_t bytes);  // "12.3 MiB"

class ConsoleProgress : public UploadProgress {
 public:
  using Clock = std::chrono::steady_clock;
  // maxBytesPerSecond 0: no limit. now: the clock the rate is measured by.
  explicit ConsoleProgress(FILE* out = stderr, uint64_t maxBytesPerSecond = 0,
                           std::function<Clock::time_point()> now = Clock::now);

  void SetLabel(const std::string& label);  // shown in front of the bar, e.g. the service
  // Ends the bar's line after the upload thread has finished.
  void Finish();

  void OU_CALL OnResolvingName(void*) override {}
  void OU_CALL OnNameResolved(void*) override {}
  void OU_CALL OnConnectingToServer(void*) override {}
  void OU_CALL OnConnectedToServer(void*) override {}
  void OU_CALL OnSendingRequest() override {}
  void OU_CALL OnRequestSent(uint32_t bytesSent) override;
  void OU_CALL OnReceivingResponse() override {}
  void OU_CALL OnResponseReceived(uint32_t) override {}
  void OU_CALL OnClosingConnection() override {}
  void OU_CALL OnConnectionClosed() override {}
  void OU_CALL OnFileBegin(const OU_WCHAR*) override {}
  void OU_CALL OnFileProgress(const OU_WCHAR* filePath, uint32_t fileBytesSent, uint32_t fileSize,
                              uint32_t fileTicksLeft, uint32_t totalBytesSent, uint32_t totalBytes,
                              uint32_t totalTicksLeft, uint32_t bytesPerTick) override;
  void OU_CALL OnFileEnd(const OU_WCHAR*, OU_STATUS) override {}
  bool OU_CALL IsCancelled() override;
  void OU_CALL ReservedNotification1(void*) override {}
  void OU_CALL ReservedNotification2(void*) override {}
  void OU_CALL OnUploadComplete(OU_STATUS) override {}

 private:
  ProgressFigures Measure(uint64_t sent, uint64_t total, Clock::time_point now);
  void Draw(const ProgressFigures& figures, bool force, Clock::time_point now);
  void Throttle();

  FILE* const out;
  const bool terminal;
  const uint64_t maxBytesPerSecond;
  const std::function<Clock::time_point()> now;
  std::mutex mutex;
  std::string label;
  bool drawn = false;
  std::optional<Clock::time_point> firstReport;  // of this upload: where the rate is measured from
  Clock::time_point begun;
  uint64_t requestBytes = 0;  // sent since the upload began, for the rate limit
  Clock::time_point lastDrawn;
  uint64_t lastPercent = 101;
};

}  // namespace cli
