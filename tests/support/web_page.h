// web_page.h - a page fetched by its address as a host's browser would, and the title it shows.
#pragma once

#include <string>

#include "net/service_call.h"

namespace onlineupload::testing {

ServiceAnswer FetchPage(const std::string& address);

// The text between <title> and </title>, each "&amp;" read as "&" (the sandbox escapes & < > "
// in titles; the others never occur in the titles tests read). Empty without a title.
std::string PageTitle(const std::string& html);

}  // namespace onlineupload::testing
