// current_pages.h - the Page today's Facebook uploader publishes to, chosen from the user's
// Pages (the Graph's /me/accounts answer).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json.h"

namespace onlineupload::facebook {

struct Page {
  std::string id;
  std::string name;
  std::string token;  // the Page's own access token, for the Page's calls only
};

// The Page whose id or exact name is wanted, or the first one when wanted is empty; nullopt
// when the answer lists none (or none of that id or name, or one without id or token).
std::optional<Page> ChoosePage(const platform::JsonValue& accounts, std::string_view wanted);

}  // namespace onlineupload::facebook
