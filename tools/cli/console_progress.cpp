// console_progress.cpp - the command's progress sink: a bar on stderr (plain lines when stderr is
// not a terminal), Ctrl-C as cancellation, an optional rate limit.
#include "console_progress.h"

#include <unistd.h>

#include <thread>

#include "cancel_signal.h"

namespace cli {
namespace {

constexpr auto kTerminalRedraw = std::chrono::milliseconds(200);
constexpr auto kPlainLineInterval = std::chrono::seconds(1);
constexpr int kBarWidth = 24;
constexpr auto kThrottleStep = std::chrono::milliseconds(50);
// The library's first report of a file is an estimate; a rate is shown once this much of the
// upload has been timed.
constexpr auto kFirstMeasurement = std::chrono::milliseconds(500);

std::string Duration(uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

}  // namespace

std::string ByteSize(uint64_t bytes) {
  static const char* const units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1024.0 && unit < 4) {
    value /= 1024.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  } else {
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  }
  return text;
}

std::string ProgressLine(const ProgressFigures& figures, int barWidth) {
  const uint64_t percent = figures.total == 0 ? 100 : figures.sent * 100 / figures.total;
  const int filled = static_cast<int>(percent * static_cast<uint64_t>(barWidth) / 100);
  char head[16];
  std::snprintf(head, sizeof head, "%3llu%%", static_cast<unsigned long long>(percent));
  std::string line = head;
  if (barWidth > 0)
    line += " [" + std::string(filled, '#') + std::string(barWidth - filled, ' ') + "]";
  line += "  " + ByteSize(figures.sent) + " / " + ByteSize(figures.total);
  line += "  " + (figures.bytesPerSecond ? ByteSize(*figures.bytesPerSecond) + "/s" : "--");
  line += "  ETA " + (figures.secondsLeft ? Duration(*figures.secondsLeft) : "--");
  return line;
}

ConsoleProgress::ConsoleProgress(FILE* out, uint64_t maxBytesPerSecond,
                                 std::function<Clock::time_point()> now)
    : out(out),
      terminal(isatty(fileno(out)) == 1),
      maxBytesPerSecond(maxBytesPerSecond),
      now(std::move(now)) {}

void ConsoleProgress::SetLabel(const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex);
  label = text;
  firstReport.reset();
  requestBytes = 0;
  drawn = false;
  lastPercent = 101;
}

// Every write of the request body reports here, so the rate limit holds between progress ticks.
void ConsoleProgress::OnRequestSent(uint32_t bytesSent) {
  if (maxBytesPerSecond == 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (requestBytes == 0) begun = Clock::now();
    requestBytes += bytesSent;
  }
  Throttle();
}

// The library's own rate and time left are left aside: its first report of every file is a
// guess, and the last one repeats it when the file went out within one of its half-second ticks.
void ConsoleProgress::OnFileProgress(const OU_WCHAR*, uint32_t, uint32_t, uint32_t,
                                     uint32_t totalBytesSent, uint32_t totalBytes, uint32_t,
                                     uint32_t) {
  const Clock::time_point time = now();
  std::lock_guard<std::mutex> lock(mutex);
  Draw(Measure(totalBytesSent, totalBytes, time), totalBytesSent >= totalBytes, time);
}

// With mutex held. The average rate since this upload's first report; once the upload is done,
// its true average however short it was.
ProgressFigures ConsoleProgress::Measure(uint64_t sent, uint64_t total, Clock::time_point time) {
  if (!firstReport) firstReport = time;
  ProgressFigures figures;
  figures.sent = sent;
  figures.total = total;
  const auto elapsed = std::chrono::duration<double>(time - *firstReport);
  const bool done = sent >= total;
  if (elapsed.count() <= 0 || sent == 0 || (!done && elapsed < kFirstMeasurement)) return figures;
  const double rate = static_cast<double>(sent) / elapsed.count();
  figures.bytesPerSecond = static_cast<uint64_t>(rate);
  figures.secondsLeft =
      done ? 0 : static_cast<uint64_t>(static_cast<double>(total - sent) / rate + 0.999);
  return figures;
}

// With mutex held. A terminal gets the bar redrawn in place a few times a second; a file or pipe
// gets a plain line at most once a second, and always the first and the last.
void ConsoleProgress::Draw(const ProgressFigures& figures, bool force, Clock::time_point time) {
  const uint64_t percent = figures.total == 0 ? 100 : figures.sent * 100 / figures.total;
  if (percent == lastPercent && !force) return;
  const auto interval = terminal ? std::chrono::duration_cast<Clock::duration>(kTerminalRedraw)
                                 : std::chrono::duration_cast<Clock::duration>(kPlainLineInterval);
  if (drawn && !force && time - lastDrawn < interval) return;
  if (force && percent == lastPercent) return;
  const std::string prefix = label.empty() ? "" : label + " ";
  if (terminal) {
    std::fprintf(out, "\r%s%s\x1b[K", prefix.c_str(), ProgressLine(figures, kBarWidth).c_str());
  } else {
    std::fprintf(out, "%s%s\n", prefix.c_str(), ProgressLine(figures, 0).c_str());
  }
  std::fflush(out);
  drawn = true;
  lastDrawn = time;
  lastPercent = percent;
}

// Holds the upload thread back while it is ahead of the allowed rate, listening for Ctrl-C.
void ConsoleProgress::Throttle() {
  Clock::time_point due;
  {
    std::lock_guard<std::mutex> lock(mutex);
    due = begun + std::chrono::microseconds(requestBytes * 1000000 / maxBytesPerSecond);
  }
  while (Clock::now() < due && !CancelRequested()) std::this_thread::sleep_for(kThrottleStep);
}

bool ConsoleProgress::IsCancelled() { return CancelRequested(); }

void ConsoleProgress::Finish() {
  std::lock_guard<std::mutex> lock(mutex);
  if (terminal && drawn) std::fputc('\n', out);
  std::fflush(out);
  drawn = false;
}

}  // namespace cli
