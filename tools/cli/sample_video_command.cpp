// sample_video_command.cpp - onlineupload sample-video FILE: writes the demo's sample clip, a file
// to try the other commands with.
#include "sample_video_command.h"

#include <iostream>

#include "console_progress.h"
#include "failure.h"
#include "sample_video.h"

namespace cli {

int SampleVideo(const std::string& path) {
  const uint64_t size = WriteSampleVideo(path);
  std::cout << "wrote " << path << ": a three-second sample clip, MP4 (" << ByteSize(size) << ")\n";
  return kExitSuccess;
}

}  // namespace cli
