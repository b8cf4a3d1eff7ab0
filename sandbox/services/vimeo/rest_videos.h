// rest_videos.h - the metadata methods of the REST API: title, description, tags and privacy of
// one of the account's videos.
#pragma once

#include "sandbox/services/vimeo/rest_call.h"

namespace onlineupload::sandbox::vimeo {

Response SetTitle(const RestCall& call);        // vimeo.videos.setTitle
Response SetDescription(const RestCall& call);  // vimeo.videos.setDescription
Response AddTags(const RestCall& call);         // vimeo.videos.addTags: a comma-separated list
Response SetPrivacy(const RestCall& call);      // vimeo.videos.setPrivacy

}  // namespace onlineupload::sandbox::vimeo
