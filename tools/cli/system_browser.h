// system_browser.h - handing an address to the desktop's own browser.
#pragma once

#include <string>

namespace cli {

// Hands the address to xdg-open when there is a display to show it on (no shell is involved);
// without one it does nothing, and the caller's printed address is the way in.
void OpenInBrowser(const std::string& url);

}  // namespace cli
