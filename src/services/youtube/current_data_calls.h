// current_data_calls.h - calls on today's YouTube Data API: JSON in and out with the Bearer
// token, and what the uploader reads of the channel, the categories and the playlists.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/category_list.h"
#include "net/service_call.h"
#include "platform/http.h"
#include "platform/json.h"

namespace onlineupload::youtube {

// verb on the data host's pathAndQuery (under /youtube/v3/ unless it starts with "/upload"),
// with a JSON body when one is given; keepHeader (when given) is read into the answer's headers.
ServiceAnswer DataCall(std::string_view verb, const std::string& pathAndQuery,
                       std::string_view accessToken, const platform::JsonValue* body = nullptr,
                       std::shared_ptr<platform::HttpCancellation> cancellation = nullptr,
                       std::string extraHeaders = {}, std::string keepHeader = {});

// The signed-in user's channel.
struct Channel {
  std::u16string id;
  std::u16string title;
  bool longUploads = false;  // status.longUploadsStatus "allowed"
};
std::optional<Channel> FetchChannel(std::string_view accessToken);

// The assignable categories of region, in the order the API lists them; false when the call
// failed. Without an access token the application's API key asks (categories are public).
bool FetchCategories(std::string_view accessToken, std::string_view apiKey, std::string_view region,
                     CategoryList& list);

// A new public playlist's id; empty when the answer names none (status in *status, -1 when no
// answer came).
std::u16string InsertPlaylist(std::string_view accessToken, std::u16string_view title,
                              std::u16string_view description, int32_t* status);
// The id of the user's first playlist titled exactly title, page after page; empty when none.
std::u16string FindPlaylist(std::string_view accessToken, std::u16string_view title);
// Adds the video to the playlist; true on 200.
bool InsertPlaylistItem(std::string_view accessToken, std::u16string_view playlistId,
                        std::u16string_view videoId);

}  // namespace onlineupload::youtube
