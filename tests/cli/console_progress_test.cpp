// console_progress_test.cpp - the progress lines on a pipe: the rate and time left the command
// measured, "--" until it has, and the true average on the last line.
#include "console_progress.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace cli {
namespace {

using std::chrono::milliseconds;

struct Report {
  int atMilliseconds;
  uint32_t sent;
};

// The lines a sink writes for the reports of one upload of total bytes. The library's own rate
// and time left are given as the guess it starts every file with (5600 bytes a tick).
std::vector<std::string> LinesFor(uint32_t total, const std::vector<Report>& reports) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ConsoleProgress::Clock::time_point now{};
  {
    ConsoleProgress progress(out, 0, [&] { return now; });
    progress.SetLabel("youtube");
    for (const Report& report : reports) {
      now = ConsoleProgress::Clock::time_point(milliseconds(report.atMilliseconds));
      progress.OnFileProgress(u"clip.mp4", report.sent, total, total / 5600, report.sent, total,
                              total / 5600, 5600);
    }
    progress.Finish();
  }
  std::fclose(out);
  std::vector<std::string> lines;
  std::string all(text, size);
  std::free(text);
  for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(all.substr(start, end - start));
  return lines;
}

constexpr uint32_t kMiB = 1 << 20;

TEST(ConsoleProgress, ShowsTheMeasuredRateAndTheTrueAverageAtTheEnd) {
  EXPECT_EQ(LinesFor(4 * kMiB, {{0, 0},
                                {200, kMiB / 4},  // within a second of the last line: not shown
                                {1000, kMiB},
                                {2000, 2 * kMiB},
                                {2500, 4 * kMiB}}),
            (std::vector<std::string>{
                "youtube   0%  0 B / 4.0 MiB  --  ETA --",
                "youtube  25%  1.0 MiB / 4.0 MiB  1.0 MiB/s  ETA 0:03",
                "youtube  50%  2.0 MiB / 4.0 MiB  1.0 MiB/s  ETA 0:02",
                "youtube 100%  4.0 MiB / 4.0 MiB  1.6 MiB/s  ETA 0:00",
            }));
}

TEST(ConsoleProgress, ARateIsShownOnlyOnceMeasured) {
  // Too early to tell mid-way; a short upload still ends with its true average.
  EXPECT_EQ(LinesFor(3 * kMiB, {{0, 0}, {300, 3 * kMiB}}),
            (std::vector<std::string>{"youtube   0%  0 B / 3.0 MiB  --  ETA --",
                                      "youtube 100%  3.0 MiB / 3.0 MiB  10.0 MiB/s  ETA 0:00"}));
  EXPECT_EQ(LinesFor(8 * kMiB, {{0, 0}, {1100, kMiB}, {3200, 4 * kMiB}}),
            (std::vector<std::string>{"youtube   0%  0 B / 8.0 MiB  --  ETA --",
                                      "youtube  12%  1.0 MiB / 8.0 MiB  930.9 KiB/s  ETA 0:08",
                                      "youtube  50%  4.0 MiB / 8.0 MiB  1.2 MiB/s  ETA 0:04"}));
}

}  // namespace
}  // namespace cli
