// current_pages.cpp - the Page today's Facebook uploader publishes to, chosen from the user's
// Pages (the Graph's /me/accounts answer).
#include "services/facebook/current_pages.h"

namespace onlineupload::facebook {

std::optional<Page> ChoosePage(const platform::JsonValue& accounts, std::string_view wanted) {
  const size_t count = accounts.SizeAt("data").value_or(0);
  for (size_t index = 0; index < count; ++index) {
    const std::string at = "data." + std::to_string(index) + ".";
    Page page{accounts.StringAt(at + "id").value_or(""),
              accounts.StringAt(at + "name").value_or(""),
              accounts.StringAt(at + "access_token").value_or("")};
    if (!wanted.empty() && page.id != wanted && page.name != wanted) continue;
    if (page.id.empty() || page.token.empty()) return std::nullopt;
    return page;
  }
  return std::nullopt;
}

}  // namespace onlineupload::facebook
