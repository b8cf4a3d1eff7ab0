// current_requests.h - the JSON bodies today's Vimeo uploader sends: the video created for a
// tus upload with its name, description and privacy, and the tags batch.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace onlineupload::vimeo {

// {"upload":{"approach":"tus","size":"N"},"name","description","privacy":{"view"}}; the view
// from the common privacy rule (anybody, unlisted or nobody).
std::string CreationBody(uint64_t size, std::u16string_view title, std::u16string_view description,
                         std::u16string_view privacy);

// [{"name":"a"},{"name":"b"}] from the host's comma-separated tags, each trimmed of blanks;
// empty when there is none.
std::string TagsBody(std::u16string_view tags);

}  // namespace onlineupload::vimeo
