// sample_video_command.h - onlineupload sample-video FILE: writes the demo's sample clip, a file to
// try the other commands with.
#pragma once

#include <string>

namespace cli {

int SampleVideo(const std::string& path);

}  // namespace cli
