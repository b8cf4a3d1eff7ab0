// answer_limit.h - the most answer bytes an upload or a service call reads before it gives up.
#pragma once

#include <cstdint>

namespace onlineupload {

// The services answer in kilobytes; an answer beyond this is treated as no valid answer at all,
// so that a peer streaming without end cannot hold the caller or its memory.
inline constexpr uint32_t kAnswerLimit = 8u << 20;

}  // namespace onlineupload
