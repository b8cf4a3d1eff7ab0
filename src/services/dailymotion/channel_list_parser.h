// channel_list_parser.h - reads the channel list answer of the Dailymotion API into categories.
#pragma once

#include <string_view>

#include "core/category_list.h"

namespace onlineupload::dailymotion {

// Each "id" value followed by a "name" value becomes one category, in the answer's order; the
// search stops at the first identifier without a name behind it. An empty answer changes nothing.
void ParseChannels(std::string_view answer, CategoryList& categories);

}  // namespace onlineupload::dailymotion
