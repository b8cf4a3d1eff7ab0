// current_channels.h - the channel list of today's Dailymotion API, every page of it, as the
// categories a host chooses from (the ids are the videos' channel values).
#pragma once

#include "core/category_list.h"

namespace onlineupload::dailymotion::current {

// Replaces categories by the whole list; false (and an empty list) when a page fails or the list
// does not end within kMostChannelPages pages.
bool LoadChannels(CategoryList& categories);

}  // namespace onlineupload::dailymotion::current
