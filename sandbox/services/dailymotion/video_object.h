// video_object.h - /video/<id> on the API host: a video's fields (GET) and the owner's changes of
// title, channel, description, publication, privacy and tags (POST).
#pragma once

#include <optional>
#include <string>

#include "sandbox/emulated_service.h"

namespace onlineupload::sandbox::dailymotion {

Response VideoObject(const Request& request, const std::string& id, ServiceContext& context);

// "true" for true or 1, "false" for false or 0; nullopt for anything else.
std::optional<std::string> ApiBoolean(const std::string& value);

// "http://www.dailymotion.com/video/ID"
std::string WatchPageAddress(const std::string& id);

}  // namespace onlineupload::sandbox::dailymotion
