// current_video_metadata.h - the video resource an upload sends: the host's texts as today's
// API takes them.
#pragma once

#include <string>
#include <vector>

#include "core/category_list.h"
#include "platform/json.h"

namespace onlineupload::youtube {

// The tags of the host's comma-separated list, each without the blanks around it; empty ones
// dropped.
std::vector<std::string> SplitTags(std::u16string_view tags);

// Whether the host's category text is a category id (decimal digits) rather than a term.
bool IsCategoryId(std::u16string_view category);

// The category id for the host's text: itself when it is an id; else the id of the first listed
// category whose title is the term, or starts with it followed by a blank (case-insensitive for
// ASCII letters); empty when there is none.
std::u16string ResolveCategory(std::u16string_view category, const CategoryList& categories);

struct VideoTexts {
  std::u16string title;
  std::u16string description;
  std::u16string tags;
  std::u16string categoryId;  // empty: the API's default
  std::u16string privacy;     // the host's text, read by the common privacy rule
};

// {"snippet":{title, description, tags, categoryId}, "status":{privacyStatus}}.
platform::JsonValue VideoResource(const VideoTexts& texts);

}  // namespace onlineupload::youtube
