// random_text.h - random identifiers and seals for the emulated Dailymotion.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::sandbox::dailymotion {

// length characters drawn from alphabet.
std::string RandomText(size_t length, std::string_view alphabet);

}  // namespace onlineupload::sandbox::dailymotion
