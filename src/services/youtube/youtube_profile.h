// youtube_profile.h - the user's profile entry: user name, display name and longest upload.
#pragma once

#include <string>
#include <string_view>

namespace onlineupload::youtube {

struct Profile {
  std::u16string userName;
  std::u16string displayName;
  double maxUploadSeconds = 0.0;
};

// Reads what entry holds into profile, which starts empty; true when the user-name element was
// found.
bool ReadProfile(std::u16string_view entry, Profile& profile);

// GET /feeds/api/users/default with the access token, read as above.
bool FetchProfile(std::string_view accessToken, Profile& profile);

}  // namespace onlineupload::youtube
