// sample_video.h - a short playable clip the demo uploads: moving colour bars, H.264 (uncompressed
// macroblocks) in an MP4 file, written without an encoder.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

// Writes the clip to path and returns its size; throws Failure when it cannot be written.
uint64_t WriteSampleVideo(const std::string& path);

}  // namespace cli
