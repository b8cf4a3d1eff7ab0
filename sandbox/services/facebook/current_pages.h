// current_pages.h - the Pages a user manages (GET /vN.N/me/accounts) with their own tokens, and
// the check of a Page token on the Page's calls.
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"
#include "sandbox/services/facebook/facebook_settings.h"

namespace onlineupload::sandbox::facebook {

// {"data":[{"id","name","access_token","tasks"},...],"paging":...}: each Page with a new Page
// token; the fields asked for only, when "fields" is given.
Response MyPages(const Request& request, ServiceContext& context);

// The Page whose token the request carries (query, header or bodyToken), which must be pageId's;
// otherwise *refusal is the Graph API's answer (190 for a bad or expired token, 200 for a user
// token or another Page's).
std::optional<Page> AuthenticatedPage(const Request& request, ServiceContext& context,
                                      const std::string& pageId, const std::string* bodyToken,
                                      Response* refusal);

}  // namespace onlineupload::sandbox::facebook
